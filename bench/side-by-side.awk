# The runs of a benchmark side by side (bench/run.sh, bench/run-panel.sh): a figure
# per row, its value in each run, the range of the numeric ones and the target.
# Usage: awk -v runs=N -f bench/side-by-side.awk run-1.md ... run-N.md
FNR == 1 { run++ }
/^## / && run == 1 { order[++rows] = $0; next }
/^\| / && !/^\| figure \|/ {
  n = split($0, cell, " \\| ")
  name = substr(cell[1], 3)
  value[name, run] = cell[2]
  if (run == 1) { order[++rows] = name; target[name] = substr(cell[3], 1, length(cell[3]) - 2) }
}
END {
  for (r = 1; r <= rows; r++) {
    name = order[r]
    if (name ~ /^## /) {
      printf "\n%s\n\n| figure |", name
      for (k = 1; k <= runs; k++) printf " run %d |", k
      printf " spread | target |\n|---|"
      for (k = 1; k <= runs + 2; k++) printf "---|"
      printf "\n"
      continue
    }
    printf "| %s |", name
    low = ""; high = ""; numeric = 1
    for (k = 1; k <= runs; k++) {
      v = value[name, k]
      printf " %s |", v
      if (v !~ /^-?[0-9]+(\.[0-9]+)?$/) numeric = 0
      else { if (low == "" || v + 0 < low + 0) low = v; if (high == "" || v + 0 > high + 0) high = v }
    }
    printf " %s | %s |\n", (numeric && low != high) ? low "–" high : "", target[name]
  }
}
