# Compiler cache settings shared by every script that builds (scripts/build, and through it
# scripts/test, scripts/fuzz and scripts/check-sanitizers). Sourced with `here` set to the
# checkout's top folder.
#
# Entries are keyed on paths inside this checkout, so another clone of the project (a CI run, a
# second working tree) reuses what this machine already compiled.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
# The default, fuzz and asan builds together need about 12 GB of cache (see docs/benchmarks.md,
# "CI time"); ccache's own default of 5 GB would make each evict the others, and CI's builds would
# then miss. A size the user chose (CCACHE_MAXSIZE, or max_size in ccache.conf) is kept.
if [[ -z "${CCACHE_MAXSIZE:-}" ]] && command -v ccache >/dev/null \
   && ccache --show-config 2>/dev/null | grep -q '^(default) max_size '; then
  export CCACHE_MAXSIZE=16G
fi
