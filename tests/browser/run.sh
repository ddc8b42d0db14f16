#!/bin/sh
# Runs the page-script tests in Debian's Chromium. Skips (status 77) when
# Chromium, Node.js or the npm packages are not installed.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
chromium=${ZENTARIO_CHROMIUM:-/usr/lib/chromium/chromium}
if ! command -v node >/dev/null 2>&1; then
  echo "SKIP: node is not installed"; exit 77
fi
if [ "$(node -p 'process.versions.node.split(".")[0] >= 20')" != true ]; then
  echo "SKIP: node $(node --version) is older than 20 (playwright-core needs 20)"; exit 77
fi
if [ ! -x "$chromium" ]; then
  echo "SKIP: $chromium is not installed (apt-get install chromium)"; exit 77
fi
if [ ! -d "$root/node_modules/playwright-core" ]; then
  echo "SKIP: playwright-core is not installed (npm ci in $root)"; exit 77
fi
cd "$root"
exec node --test --test-concurrency=1 tests/browser/*.test.mjs
