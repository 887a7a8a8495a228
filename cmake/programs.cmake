# user_program(NAME): NAME is one of the programs a user runs. The target
# `programs` builds it (and `make run` builds `programs`, not the tests).
add_custom_target(programs)

function(user_program name)
  add_dependencies(programs ${name})
endfunction()
