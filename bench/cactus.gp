# Cactus plot: instances solved (x) against processor seconds (y), one line
# per solver. Called by bench/summary.py with
#   gnuplot -e "dir='RESULT_DIR'; solvers='a b'; limit=60; total=121" bench/cactus.gp
# and reads dir/cactus-<solver>.dat (rank, seconds).
set terminal pngcairo size 1000,650 font ",11"
set output dir."/cactus.png"
set title sprintf("Instances solved within the limit (%g s processor time per run)", limit)
set xlabel "instances solved"
set ylabel "processor seconds"
set logscale y
set yrange [0.005:limit * 1.5]
set xrange [0:total + 1]
set grid
# Dark, distinct colours: the default sequence has a pale yellow.
colours = "#1b9e77 #d95f02 #7570b3 #e7298a #1f78b4 #a6761d #e6ab02 #333333"
do for [i = 1:8] { set linetype i lc rgb word(colours, i) }
set key left top
set arrow from 0, limit to total + 1, limit nohead dashtype 2 lc rgb "gray40"
plot for [s in solvers] dir."/cactus-".s.".dat" using 1:2 with linespoints pt 7 ps 0.6 lw 2 title s
