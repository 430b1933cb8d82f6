#!/usr/bin/env bash
# Builds one Debian package of the build with CPack, unpacks it into a scratch root and checks
# what it holds: a runtime package per library, the dialog module on its own, one -dev and one
# tools package; the headless runtime package needs no GUI package.
# usage: deb_test.sh BUILD_DIR COMPONENT (motion, motion_dialog, camera, dev or tools)
set -euo pipefail
build=$1 component=$2
scratch=$(mktemp -d /tmp/zr-deb-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $component in
    motion) p=libzr-corvane-tal2 ;;
    motion_dialog) p=libzr-corvane-tal2-dialog ;;
    camera) p=liblmvntcam1 ;;
    dev) p=zr-corvane-lumivert-dev ;;
    tools) p=zr-corvane-lumivert-tools ;;
    *) fail "no component $component" ;;
esac

# ctest runs on a finished build, so cpack's pass over the whole tree before it installs (the
# Makefile generator's preinstall target) is left out: the Ninja generator has none. Library
# dependencies are computed for the dialog package alone, whose GUI dependencies show that
# they are; dpkg-shlibdeps takes seconds over each sanitizer-built library or program, so the
# other packages' programs and libraries are checked by what they need directly. `make deb`
# computes them all.
shlibdeps=OFF
[ "$component" = motion_dialog ] && shlibdeps=ON
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" -D CPACK_CMAKE_GENERATOR=Ninja \
    -D CPACK_COMPONENTS_ALL="$component" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=$shlibdeps \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=none > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
cd "$scratch/out"
deb=$(ls "$p"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package $p ($(ls))"
root=$scratch/root
mkdir -p "$root"
dpkg -x "$deb" "$root"
holds() { # path pattern (a find -path pattern below the root)
    [ -n "$(cd "$root" && find . -path "./$1" | head -1)" ] || fail "$p lacks $1"
}
lacks() {
    [ -z "$(cd "$root" && find . -path "./$1" | head -1)" ] || fail "$p holds $1"
}
depends=$(dpkg-deb -f "$deb" Depends)
# The shared libraries every library and program of the package loads.
needed() {
    find "$root" -type f \( -name '*.so*' -o -path '*/bin/*' \) -exec readelf -d {} + 2> /dev/null |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u
}

case $component in
    motion)
        holds '*/lib*/libZR_Corvane_TAL.so.2'
        holds '*/share/zr-corvane-tal/stages/zrstages2.dat'
        lacks '*/libZR_Corvane_TAL_dialog.so'
        lacks '*/lib*/libZR_Corvane_TAL.so'
        loads=$(needed)
        [[ $loads =~ libc\.so ]] || fail "the library loads nothing: $loads"
        [[ ${loads,,} =~ wx|gtk ]] && fail "the headless runtime package needs $loads"
        ;;
    motion_dialog)
        holds '*/lib*/libZR_Corvane_TAL_dialog.so'
        [[ $depends =~ "libzr-corvane-tal2 " ]] || fail "the dialog package does not depend on the library"
        [[ $depends =~ libwxgtk ]] || fail "no GUI dependency computed for the dialog: $depends"
        ;;
    camera)
        holds '*/lib*/liblmvntcam.so.1'
        lacks '*/include/*'
        ;;
    dev)
        holds '*/include/ZR_Corvane_TAL.h'
        holds '*/include/lmvntcam.h'
        holds '*/lib*/libZR_Corvane_TAL.so'
        holds '*/lib*/pkgconfig/zr-corvane-tal.pc'
        holds '*/lib*/pkgconfig/lmvntcam.pc'
        holds '*/lib*/cmake/ZRCorvaneTAL/ZRCorvaneTALConfig.cmake'
        holds '*/lib*/cmake/Lmvntcam/LmvntcamTargets.cmake'
        ;;
    tools)
        for tool in regtool stagetool corvane-sim lmvcam-grab lmvpci-install; do
            holds "*/bin/$tool"
            holds "*/share/man/man1/$tool.1*"
        done
        holds '*/lib*/liblmvpci.so'
        holds '*/share/zr-corvane-tal/corvane-sim/corvane-sim-stages.conf'
        for lib in libzr-corvane-tal2 liblmvntcam1; do
            [[ $depends =~ "$lib " ]] || fail "the tools package does not depend on $lib"
        done
        ;;
esac
# Nothing below the prefix is written at run time: the package holds no folder for it.
[ -z "$(find "$root" -path '*/var/*' -o -path '*/etc/*' | head -1)" ] || fail "$p writes state"
echo "deb test of $p passed"
