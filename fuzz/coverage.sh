#!/bin/sh
# Source coverage of the fuzz targets over their corpora.
#   fuzz/coverage.sh BUILD CORPUS TARGET...
# BUILD holds the targets built with -DQUILLARY_FUZZ_COVERAGE=ON; each target
# runs once over fuzz/seeds/<target> and CORPUS/<target> (when present); the
# report gives, per target, the functions, lines and regions of the reader it
# aims at that its inputs reached.
set -eu
build=$1
corpus=$2
shift 2
src=$(pwd)/src
out=$build/coverage
rm -rf "$out"
mkdir -p "$out"
for t in "$@"; do
  case $t in
    alq) reader="$src/alq/alqread" ;;
    csv) reader="$src/alq/csv/csv_reader.cpp $src/alq/csv/csv_fields.cpp $src/alq/csv/csv_row_decoders.cpp" ;;
    headers) reader="$src/apps/ksf_headers.cpp" ;;
    tokens) reader="$src/apps/token_read.cpp $src/apps/section_reader.cpp" ;;
    store) reader="$src/alq/store" ;;
    ksf) reader="$src/apps $src/alq/bridge $src/lc" ;;
    messages) reader="$src/alq/core/message_file.cpp" ;;
    args) reader="$src/alq/driver/cl_args.cpp" ;;
    *) reader="$src" ;;
  esac
  dirs="fuzz/seeds/$t"
  [ -d "$corpus/$t" ] && dirs="$dirs $corpus/$t"
  # shellcheck disable=SC2086 # separate arguments
  LLVM_PROFILE_FILE="$out/$t.profraw" "$build/bin/fuzz_$t" -runs=0 $dirs >"$out/$t.log" 2>&1
  llvm-profdata merge -sparse "$out/$t.profraw" -o "$out/$t.profdata"
  llvm-cov report "$build/bin/fuzz_$t" -instr-profile="$out/$t.profdata" $reader \
    >"$out/$t.txt"
  echo "== fuzz_$t ($(ls $dirs | wc -l) inputs): $reader"
  sed -n '1p;$p' "$out/$t.txt"
done
echo "per file: $out/<target>.txt"
