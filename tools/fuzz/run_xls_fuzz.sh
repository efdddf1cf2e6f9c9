#!/bin/bash
# Builds the .xls fuzz target with clang's libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs it for SECONDS (default 600), one
# process. Seeds: the test fixtures made by LibreOffice, gnumeric and xlwt,
# and their workbook streams alone. Needs clang (14 or later), Qt 6 and
# python3-xlrd. Findings are left as crash-* files in the work folder;
# XLS_FUZZ_MAX_LEN caps the input size (smaller runs faster).
#     bash tools/fuzz/run_xls_fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
work=${XLS_FUZZ_DIR:-$root/build/xls-fuzz}
mkdir -p "$work/corpus" "$work/seeds"
sources=("$root/tools/fuzz/xls_fuzz.cpp")
for name in QmError XlsCompoundFile XlsMergedCells XlsCells SheetDateStyles XlsReader; do
    sources+=("$root/platform/$name.cpp")
done
# shellcheck disable=SC2046 # pkg-config's flags are words
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_KEYWORDS -I"$root" $(pkg-config --cflags Qt6Core) "${sources[@]}" -o "$work/xls_fuzz" $(pkg-config --libs Qt6Core)
for f in "$root"/tests/platform/fixtures/*.xls "$root"/tests/exchange/excel/fixtures/*.xls "$root"/data/*.xls; do
    cp "$f" "$work/seeds/"
    /usr/bin/python3 -c 'import sys, xlrd.compdoc
d = xlrd.compdoc.CompDoc(open(sys.argv[1], "rb").read())
open(sys.argv[2], "wb").write(d.get_named_stream("Workbook"))' "$f" "$work/seeds/$(basename "$f").stream"
done
cd "$work"
./xls_fuzz -max_total_time="$seconds" -max_len="${XLS_FUZZ_MAX_LEN:-262144}" -rss_limit_mb=2048 -print_final_stats=1 corpus seeds
