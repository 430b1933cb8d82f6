#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as a user would: the file list, sonames
# and run paths; installed tools without LD_LIBRARY_PATH; the C examples built with pkg-config
# and with a CMake project using find_package, run against corvane-sim and the simulated board.
# One step per run, so that each is a test of its own on the prefix the first step installs:
#   install       the prefix, its files, sonames, run paths and tools
#   pkg-config    the examples built with pkg-config, run
#   find-package  the examples built by a CMake project with find_package, run
#   clean         the scratch folder removed
# usage: install_test.sh STEP BUILD_DIR SOURCE_DIR SCRATCH [EXTRA_CFLAGS]
set -euo pipefail
step=$1 build=$2 source=$3 scratch=$4 extra_cflags=${5:-}
prefix=$scratch/prefix
work=$scratch/$step
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2> /dev/null && wait "$sim_pid" 2> /dev/null; fi
    return 0
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH
export ASAN_OPTIONS=detect_leaks=0 WINPORT_REGISTRY_DIR=$work/registry LMVSIM_LOCK_DIR=$work

# ---- what is installed --------------------------------------------------------------------
install_prefix() {
    rm -rf "$scratch"
    mkdir -p "$work"
    cmake --install "$build" --prefix "$prefix" > "$work/install.log"
    local libdir f
    libdir=$(cd "$prefix" && ls -d lib*/pkgconfig | head -1 | xargs dirname)
    for f in "$libdir"/libZR_Corvane_TAL.so.2 "$libdir"/libZR_Corvane_TAL.so "$libdir"/liblmvntcam.so.1 \
        "$libdir"/liblmvntcam.so "$libdir"/libZR_Corvane_TAL_dialog.so "$libdir"/liblmvpci.so \
        include/ZR_Corvane_TAL.h include/lmvntcam.h \
        "$libdir"/pkgconfig/zr-corvane-tal.pc "$libdir"/pkgconfig/lmvntcam.pc \
        "$libdir"/cmake/ZRCorvaneTAL/ZRCorvaneTALConfig.cmake "$libdir"/cmake/Lmvntcam/LmvntcamConfig.cmake \
        bin/regtool bin/stagetool bin/corvane-sim bin/lmvcam-grab bin/lmvpci-install \
        share/man/man1/stagetool.1 share/man/man1/lmvcam-grab.1 share/man/man1/corvane-sim.1 \
        share/man/man1/lmvpci-install.1 share/man/man1/regtool.1 \
        share/zr-corvane-tal/stages/zrstages2.dat share/zr-corvane-tal/corvane-sim/corvane-sim-stages.conf; do
        [ -e "$prefix/$f" ] || fail "$f not installed"
    done
    soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
    [ "$(soname "$prefix/$libdir/libZR_Corvane_TAL.so")" = libZR_Corvane_TAL.so.2 ] || fail "motion soname"
    [ "$(soname "$prefix/$libdir/liblmvntcam.so")" = liblmvntcam.so.1 ] || fail "camera soname"
    [ "$(readlink "$prefix/$libdir/libZR_Corvane_TAL.so.2")" = libZR_Corvane_TAL.so.2.2.0.38 ] ||
        fail "motion library version"
    readelf -d "$prefix/bin/lmvcam-grab" | grep "RUNPATH.*\[\$ORIGIN/../$libdir\]" > /dev/null ||
        fail "tool RUNPATH"
    man -l "$prefix/share/man/man1/stagetool.1" 2> /dev/null | grep "stagetool" > /dev/null ||
        grep -q '^\.SH SYNOPSIS' "$prefix/share/man/man1/stagetool.1" || fail "stagetool.1"

    # ---- installed tools run as they are ---------------------------------------------------
    cd "$work"
    "$prefix/bin/stagetool" --version | grep '^stagetool ' > /dev/null || fail "stagetool --version"
    "$prefix/bin/stagetool" list "$prefix/share/zr-corvane-tal/stages/zrstages2.dat" |
        grep LT-50-DC > /dev/null || fail "stagetool list of the installed database"
}

# ---- a user's C programs: pkg-config ------------------------------------------------------
build_with_pkg_config() {
    local libdir
    libdir=$(cd "$prefix" && ls -d lib*/pkgconfig | head -1 | xargs dirname)
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    cd "$work"
    # shellcheck disable=SC2046,SC2086
    cc $extra_cflags -o move_axis "$source/examples/c/move_axis.c" $(pkg-config --cflags --libs zr-corvane-tal)
    # shellcheck disable=SC2046,SC2086
    cc $extra_cflags -o grab_picture "$source/examples/c/grab_picture.c" $(pkg-config --cflags --libs lmvntcam)
}

# ---- and a CMake project using find_package ------------------------------------------------
build_with_find_package() {
    cmake -S "$source/examples/c" -B "$work" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_FLAGS="$extra_cflags" -DCMAKE_EXE_LINKER_FLAGS="$extra_cflags" > "$work/cmake.log" ||
        { cat "$work/cmake.log"; fail "examples/c does not configure"; }
    cmake --build "$work" > "$work/build.log" || { cat "$work/build.log"; fail "examples/c"; }
}

# ---- both run without LD_LIBRARY_PATH: the motion example against corvane-sim -------------
run_move_axis() {
    # The simulated stage moves 20 times faster; the example waits for the move to end as before.
    CORVANE_SIM_TIME_SCALE=20 "$prefix/bin/corvane-sim" \
        --config "$prefix/share/zr-corvane-tal/corvane-sim/corvane-sim-stages.conf" \
        --boards 0 --com 1 --port-file "$work/sim.port" > /dev/null &
    sim_pid=$!
    for _ in $(seq 600); do [ -s "$work/sim.port" ] && break; sleep 0.1; done
    [ -s "$work/sim.port" ] || fail "corvane-sim wrote no port file"
    local port_line out
    port_line=$(cat "$work/sim.port")
    out=$(cd "$work" && env "$port_line" timeout 120 "$work/move_axis") || fail "move_axis: $out"
    [ "$out" = "axis A at 5.000 mm" ] || fail "move_axis printed: $out"
}

# ---- the camera example after lmvpci-install, started in another folder -------------------
run_grab_picture() {
    "$prefix/bin/lmvpci-install" "$work/bits" > /dev/null
    mkdir -p "$work/elsewhere" && cd "$work/elsewhere" && rm -f picture.pgm
    local out
    out=$(timeout 120 "$work/grab_picture" 2>&1) || fail "grab_picture: $out"
    [ "$out" = "picture.pgm: 640 x 480" ] || fail "grab_picture printed: $out"
    head -c 2 picture.pgm | grep P5 > /dev/null || fail "grab_picture wrote no picture"
}

case $step in
    install)
        install_prefix
        ;;
    pkg-config | find-package)
        [ -d "$prefix" ] || fail "nothing installed in $prefix"
        rm -rf "$work"
        mkdir -p "$work"
        if [ "$step" = pkg-config ]; then build_with_pkg_config; else build_with_find_package; fi
        run_move_axis
        run_grab_picture
        ;;
    clean)
        rm -rf "$scratch"
        ;;
    *)
        fail "no step $step"
        ;;
esac
echo "install test $step passed"
