# The configure-and-build steps the commands under scripts/ and CI share, so
# that what CI builds is what a user builds. Sourced from the project's root;
# not a command of its own.

# The cmake options every build takes: ccache as the compiler launcher when it
# is installed (not needed, but it makes a second clone or build dir cheap).
common_options=()
if command -v ccache >/dev/null; then
  common_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths below the clone are hashed relative to it, so clones share the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

# build_app BUILD-DIR WERROR: the application as scripts/run starts it,
# optimised with debug information, without tests or benchmarks; WERROR (ON or
# OFF) is always set, so a build folder CI configured does not keep it.
build_app() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELO_TESTS=OFF \
    -DVARNELO_BENCH=OFF -DVARNELO_WERROR="$2" "${common_options[@]}"
  cmake --build "$1" --target varnelo
}

# build_bench BUILD-DIR WERROR: the benchmarks in release mode.
build_bench() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELO_TESTS=OFF \
    -DVARNELO_BENCH=ON -DVARNELO_WERROR="$2" "${common_options[@]}"
  cmake --build "$1"
}
