# Compiler cache settings shared by every script that builds (scripts/build, and through it
# scripts/test, scripts/fuzz and scripts/check-sanitizers). Sourced with `here` set to the
# checkout's top folder.
#
# Entries are keyed on paths inside this checkout, so another clone of the project (a CI run, a
# second working tree) reuses what this machine already compiled.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
# One version of the default, fuzz and asan builds holds 4.7 GB of objects (1.8 + 0.3 + 2.5 GB;
# docs/benchmarks.md, "CI time"). ccache 4 compresses them to about 1 GB, but a ccache without
# compression stores them whole, and then its default of 5 GB cannot keep the three beside the
# versions other branches leave: each build would evict the others' objects and CI's builds would
# miss. A size the user chose (CCACHE_MAXSIZE, or max_size in ccache.conf) is kept.
if [[ -z "${CCACHE_MAXSIZE:-}" ]] && command -v ccache >/dev/null \
   && ccache --show-config 2>/dev/null | grep -q '^(default) max_size '; then
  export CCACHE_MAXSIZE=12G
fi
