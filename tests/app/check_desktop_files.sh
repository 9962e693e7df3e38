#!/usr/bin/env bash
# Checks the desktop entry and the AppStream metainfo with the public
# validators, then installs the build into a temporary prefix and checks
# that the program, the entry, the icon and the metainfo land where desktops
# look for them. Arguments: source folder, build folder.
set -euo pipefail
source_dir=$1
build_dir=$2
desktop-file-validate --warn-kde "$source_dir/resources/desktop/org.varnelo.Varnelo.desktop"
appstreamcli validate --no-net "$source_dir/resources/desktop/org.varnelo.Varnelo.metainfo.xml"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" > /dev/null
for file in bin/varnelo share/applications/org.varnelo.Varnelo.desktop \
            share/metainfo/org.varnelo.Varnelo.metainfo.xml \
            share/icons/hicolor/scalable/apps/org.varnelo.Varnelo.svg; do
  if [ ! -s "$prefix/$file" ]; then
    echo "not installed: $file" >&2
    exit 1
  fi
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/org.varnelo.Varnelo.svg"
appstreamcli validate-tree --no-net "$prefix"
echo "desktop files valid and installed"
