# The record filter written for gawk, as a peer in the benchmark:
#
#   LC_ALL=C gawk -f record_filter.awk KEYWORDS LOG > out
#
# KEYWORDS holds one keyword a line. A header line is one with two "/" three
# bytes apart; a record is a header line and the lines after it, the lines
# before the first header line a record of their own. A record closed by the
# next header line is left out when a keyword occurs in one of its lines; the
# last record is always printed. In the C locale every byte is a character,
# and the CR of each CR LF stays in the line, so the output keeps its line
# ends. Unlike kelvane-cli this knows no 999-byte pieces and no record limit.
#
# All keywords become one alternation of escaped literals, which gawk compiles
# once into a single automaton: as fast as gawk gets at this job.
NR == FNR {
  if ($0 != "") {
    k = $0
    gsub(/[][\\^$.|?*+(){}\/]/, "\\\\&", k)
    pattern = pattern (pattern == "" ? "" : "|") k
  }
  next
}
FNR == 1 { have = (pattern != ""); held = ""; hit = 0 }
/\/..\// {
  if (!hit) printf "%s", held
  held = $0 "\n"
  hit = have && ($0 ~ pattern)
  next
}
{
  held = held $0 "\n"
  if (!hit && have) hit = ($0 ~ pattern)
}
END { printf "%s", held }
