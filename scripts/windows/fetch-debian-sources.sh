#!/usr/bin/env bash
# Fetches the Debian source packages of scripts/windows/debian-sources.txt
# with apt and unpacks each, its patches applied, into DEST/NAME-VERSION:
#   fetch-debian-sources.sh DEST
# apt works here on a configuration of its own under DEST: the deb-src twins
# of the machine's Debian 12 entries (its own mirror, its own keys), lists
# and cache of its own; the machine's apt sources stay as they are, and no
# root is needed. A .dsc whose SHA-256 is not the listed one is refused
# before anything of it is unpacked; dpkg-source then checks every file
# against the .dsc. Does nothing for a package already unpacked.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$here/debian-sources.txt
dest=$1
mkdir -p "$dest"
dest=$(realpath "$dest")

wanted=()
while read -r name version sha256 _; do
  [[ -z $name || $name == \#* ]] && continue
  wanted+=("$name $version $sha256")
done <"$list"

todo=()
for entry in "${wanted[@]}"; do
  read -r name version sha256 <<<"$entry"
  upstream=${version%-*}
  [[ -f $dest/$name-$upstream/.kelvane-dsc-$sha256 ]] || todo+=("$entry")
done
[[ ${#todo[@]} -eq 0 ]] && exit 0

apt_dir=$dest/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$dest/download"
# The Debian 12 suites the machine already takes its packages from.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  awk '$2 ~ /^bookworm(-updates|-security)?$/ && $3 == "main" && !seen[$0]++ { print "deb-src " $0 }' \
    >"$apt_dir/sources.list"
if [[ ! -s $apt_dir/sources.list ]]; then
  echo "fetch-debian-sources: apt takes no packages from Debian 12 (bookworm) main on this machine" >&2
  exit 1
fi
apt=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
     -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1"
     -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Languages=none" -o "Acquire::IndexTargets::deb::Packages::DefaultEnabled=false")
echo "fetch-debian-sources: reading the source lists of Debian 12"
apt-get "${apt[@]}" -qq update

for entry in "${todo[@]}"; do
  read -r name version sha256 <<<"$entry"
  upstream=${version%-*}
  dsc=${name}_${version#*:}.dsc
  echo "fetch-debian-sources: $name $version"
  if ! (cd "$dest/download" && apt-get "${apt[@]}" -qq source --download-only "$name=$version"); then
    echo "fetch-debian-sources: Debian 12 no longer has the source of $name $version; when its -dev package" \
      "has moved on too (apt-cache policy), put the new version and the SHA-256 of its .dsc into $list" >&2
    exit 1
  fi
  actual=$(sha256sum "$dest/download/$dsc" | cut -d' ' -f1)
  if [[ $actual != "$sha256" ]]; then
    echo "fetch-debian-sources: $dsc has SHA-256 $actual, not the $sha256 of $list: refused" >&2
    exit 1
  fi
  rm -rf "${dest:?}/$name-$upstream"
  # The archive's key, not the uploader's, vouches for the .dsc: apt checked
  # it against the signed source list, so dpkg-source's word that it cannot
  # check the uploader's signature is no news and goes to the log.
  if ! (cd "$dest/download" && dpkg-source --require-strong-checksums -x "$dsc" "$dest/$name-$upstream") \
    >"$dest/$name-$upstream.log" 2>&1; then
    cat "$dest/$name-$upstream.log" >&2
    echo "fetch-debian-sources: $dsc does not unpack as its checksums say: refused" >&2
    exit 1
  fi
  touch "$dest/$name-$upstream/.kelvane-dsc-$sha256"
done
