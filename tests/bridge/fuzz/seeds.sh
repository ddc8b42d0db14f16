#!/bin/sh
# Writes a few starting inputs for the two fuzz targets into $1/scheme and $1/message.
set -eu
out=$1
mkdir -p "$out/scheme" "$out/message"
printf 'POST\nipc://localhost/plugin%%3Aapp%%7Cname\nContent-Type: application/json\nOrigin: https://app.zentario.ai\nZentario-Callback: 1\nZentario-Error: 2\nZentario-Invoke-Key: fuzz-key-0123456789a\n\n{"a":[1,{"b":null}]}' > "$out/scheme/app_name"
printf 'POST\nipc://localhost/plugin%%3A__channel__%%7Cfetch\nOrigin: https://abc.supabase.co\nZentario-Callback: 1\nZentario-Error: 2\nZentario-Channel-Id: 12\nZentario-Invoke-Key: fuzz-key-0123456789a\n\n\001\002' > "$out/scheme/fetch"
printf 'OPTIONS\nipc://localhost/x\n\n' > "$out/scheme/options"
printf '{"cmd":"plugin:tray|new","callback":1,"error":2,"payload":{"x":[1,2]},"options":{"headers":{"zentario-channel-id":"5"}},"__ZENTARIO_INVOKE_KEY__":"fuzz-key-0123456789a"}' > "$out/message/tray"
printf '{"cmd":"plugin:app|name","callback":1,"error":2,"payload":[0,255],"__ZENTARIO_INVOKE_KEY__":"fuzz-key-0123456789a"}' > "$out/message/raw"
