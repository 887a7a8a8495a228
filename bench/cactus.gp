# Cactus plot: instances solved (x) against processor seconds (y), one line
# per solver. Called by bench/summary.py with
#   gnuplot -e "dir='RESULT_DIR'; solvers='a b'; limit=60; total=121; skipped=40; floor=0.01; slowest=3.9" bench/cactus.gp
# and reads dir/cactus-<solver>.dat (rank, seconds). The first `skipped` ranks
# (solved by every solver at the timer's floor) are left of the x axis.
set terminal pngcairo size 1000,650 font ",11"
set output dir."/cactus.png"
set title sprintf("Instances solved within the limit (%g s processor time per run)", limit)
set xlabel (skipped > 0 ? sprintf("instances solved (ranks 1 to %d, every solver under %g s, left out)", skipped, floor) \
                        : "instances solved")
set ylabel "processor seconds"
set logscale y
set format y "%g"
top = (slowest > limit ? slowest : limit) * 2
set yrange [floor * 0.8 : top]
set xrange [skipped + 0.5 : total + 1]
set grid
# Dark, distinct colours: the default sequence has a pale yellow.
colours = "#1b9e77 #d95f02 #7570b3 #e7298a #1f78b4 #a6761d #e6ab02 #333333"
do for [i = 1:8] { set linetype i lc rgb word(colours, i) }
set key left top
set arrow from skipped + 0.5, limit to total + 1, limit nohead dashtype 2 lc rgb "gray40"
set label sprintf("limit %g s", limit) at graph 0.99, first limit * 1.15 right textcolor rgb "gray30"
set arrow from skipped + 0.5, floor to total + 1, floor nohead dashtype 3 lc rgb "gray60"
set label sprintf("timer floor %g s", floor) at graph 0.99, first floor * 1.15 right textcolor rgb "gray40"
plot for [s in solvers] dir."/cactus-".s.".dat" using 1:2 with linespoints pt 7 ps 0.6 lw 2 title s
