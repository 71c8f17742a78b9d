# Shared by the web book's browser tests: headless Chromium, run as the
# tests run (as root too), printing the page's DOM after its scripts ran.
# Sourced; sets CHROMIUM or exits 77 (skipped) when there is none.
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$CHROMIUM" ]; then
    echo "SKIP: no chromium to open the web book in"
    exit 77
fi

# open_page PROFILE URL: the DOM of the page at URL, opened with the
# browser profile folder PROFILE (kept between calls that share it).
open_page() {
    mkdir -p "$1"
    timeout 120 "$CHROMIUM" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$1" --virtual-time-budget=3000 --dump-dom "$2" 2>/dev/null
}

# Text of the element serialised in the DOM back to characters.
unescape_html() {
    sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&nbsp;/\xc2\xa0/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g'
}
