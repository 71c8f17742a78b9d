# Shared by the web book's browser tests: headless Chromium, run as the
# tests run (as root too), printing the page's DOM after its scripts ran.
# Sourced; sets CHROMIUM or exits 77 (skipped) when there is none.
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$CHROMIUM" ]; then
    echo "SKIP: no chromium to open the web book in"
    exit 77
fi

# open_page PROFILE URL [FLAGS...]: the DOM of the page at URL, opened
# with the browser profile folder PROFILE (kept between calls that share
# it) and any more flags.
open_page() {
    profile=$1
    url=$2
    shift 2
    mkdir -p "$profile"
    timeout 120 "$CHROMIUM" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$profile" --virtual-time-budget=5000 "$@" --dump-dom "$url" 2>/dev/null
}

# Text of the element serialised in the DOM back to characters.
unescape_html() {
    sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&nbsp;/\xc2\xa0/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g'
}
