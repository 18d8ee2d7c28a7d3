# Sourced by scripts/run, scripts/test and scripts/screenshot: installs the Debian packages the
# build, the tests and the program need, when any is missing.
TAVREL_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqcustomplot-dev
libcurl4-openssl-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
python3-aiosmtpd xvfb xauth libgl-dev qt6-translations-l10n poppler-utils"
# what scripts/screenshot needs besides: a window manager, a driver for keys and a screen grabber
TAVREL_SCREENSHOT_PACKAGES="openbox xdotool imagemagick"

# the packages named, all of TAVREL_PACKAGES when none is
tavrel_install_deps() {
    local missing=""
    for p in ${*:-$TAVREL_PACKAGES}; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
