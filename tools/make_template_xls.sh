#!/usr/bin/env bash
# Rebuilds data/Template.xls (the ledger template workbook the program ships)
# from its source table data/Template.tsv. Run it by hand after editing the
# table and commit both files; the build only copies the committed workbook.
# With two arguments it converts another table laid out the same way:
#   make_template_xls.sh SOURCE.tsv TARGET.xls
#
# The table's columns: 层次编号 (hierarchy number, levels joined by "."),
# 项目节编号, 清单子目号, 名称, 单位, then the node's fixed ID (IDs below 100 are
# the nodes the program gives a role; rows without one get IDs from 101 up) and
# a flag, 1 on the rows of fixed nodes.
#
# Needs LibreOffice Calc (apt-get install libreoffice-calc libreoffice-core).
# The first five columns are imported as text, so that hierarchy numbers such
# as 1.10 and codes such as 1-2 stay exactly as written; the ID and flag
# columns are imported as numbers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_table="${1:-$root/data/Template.tsv}"
target="${2:-$root/data/Template.xls}"

command -v soffice >/dev/null || { echo "soffice not found: install libreoffice-calc" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sheet takes its name from the input file's base name.
cp "$source_table" "$work/Template.csv"

# CSV filter options: tab separated (9), double quote as text delimiter (34),
# UTF-8 (76), start at line 1, then column/format pairs (2 = text, 1 = standard).
filter='CSV:9,34,76,1,1/2/2/2/3/2/4/2/5/2/6/1/7/1'
soffice --headless -env:UserInstallation="file://$work/profile" \
  --infilter="$filter" --convert-to xls:"MS Excel 97" --outdir "$work" "$work/Template.csv" >/dev/null

[ -s "$work/Template.xls" ] || { echo "conversion produced no workbook" >&2; exit 1; }
cp "$work/Template.xls" "$target"
echo "wrote $target"
