#!/bin/sh
# Builds the Debian package into a scratch folder and checks what a user
# gets from it: every file in its place, one version everywhere, the
# dependencies, and an unpacked copy that packs the example book with the
# template it carries.
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "debian_package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$scratch/out/xml2quillet_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|/$||' >"$scratch/contents"
icons=/usr/share/icons/hicolor
for file in \
  /usr/bin/xml2quillet /usr/bin/xml2quillet-cli \
  /usr/share/xml2quillet/quillet.jar \
  /usr/share/applications/xml2quillet.desktop \
  /usr/share/metainfo/org.example.xml2quillet.metainfo.xml \
  $icons/16x16/apps/xml2quillet.png $icons/22x22/apps/xml2quillet.png \
  $icons/24x24/apps/xml2quillet.png $icons/32x32/apps/xml2quillet.png \
  $icons/48x48/apps/xml2quillet.png $icons/64x64/apps/xml2quillet.png \
  $icons/128x128/apps/xml2quillet.png $icons/256x256/apps/xml2quillet.png \
  $icons/scalable/apps/xml2quillet.svg \
  /usr/share/man/man1/xml2quillet.1.gz /usr/share/man/man1/xml2quillet-cli.1.gz \
  /usr/share/doc/xml2quillet/copyright /usr/share/doc/xml2quillet/authoring.md \
  /usr/share/doc/xml2quillet/examples/book/book.xml
do
  grep -qx ".$file" "$scratch/contents" || fail "$file is not in the package"
done
# Only the two programs go to the command path, and nothing lands outside /usr.
[ "$(grep -c '^\./usr/bin/.' "$scratch/contents")" -eq 2 ] || fail "unexpected programs: $(grep '^\./usr/bin/.' "$scratch/contents")"
! grep -v -e '^\./usr/' -e '^\.$' -e '^\./usr$' "$scratch/contents" || fail "files outside /usr"
! grep -q '^\./usr/local' "$scratch/contents" || fail "files under /usr/local"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libxml2 libzip4 libc6 qt6-qpa-plugins libpango-1.0-0 libcairo2 libqpdf29 fonts-dejavu-core; do
  echo "$depends" | grep -q "\\b$library\\b" || fail "Depends lacks $library: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ "$("$root/usr/bin/xml2quillet-cli" --version)" = "xml2quillet-cli $version" ] || fail "xml2quillet-cli --version"
[ "$("$root/usr/bin/xml2quillet" --version)" = "xml2quillet $version" ] || fail "xml2quillet --version"
grep -qa "XML2Quillet $version" "$root/usr/bin/xml2quillet" || fail "the About box does not carry $version"
for page in xml2quillet xml2quillet-cli; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "xml2quillet $version" || fail "$page(1) does not carry $version"
done

# The unpacked programs find the template they came with.
cp -r "$root/usr/share/doc/xml2quillet/examples/book" "$scratch/book"
"$root/usr/bin/xml2quillet-cli" pack "$scratch/book/book.xml" >"$scratch/pack.txt" \
  || { cat "$scratch/pack.txt"; fail "pack with the packaged template failed"; }
[ -f "$scratch/book/out/DemoBook/DemoBook.jar" ] || fail "no DemoBook.jar"
