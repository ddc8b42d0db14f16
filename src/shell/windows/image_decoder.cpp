// windows.h must come before the other system headers.
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <string>

#include "base/windows/com_ptr.h"
#include "base/windows/system_error.h"
#include "shell/image.h"
#include "shell/image_limits.h"

namespace zentario::shell {
namespace {

using zentario::windows::ComPtr;

// The message names the failed step and the status in hex after the common prefix.
Error failure(const char* step, HRESULT hr) {
  return make_error(std::string("failed to decode the image: ") + step + " (" +
                    zentario::windows::hex_status(hr) + ")");
}

}  // namespace

Expected<Image> decode_image(std::string_view bytes) {
  // Decoding runs on a worker thread: make sure it has COM, and undo only
  // what was done here.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Balances CoInitializeEx only when it succeeded, which includes the already-initialised S_FALSE
  // case; a thread already in another apartment mode gets a failure code and is left as it was.
  struct ComScope {
    HRESULT hr;
    ~ComScope() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } scope{com};

  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.put_void());
  if (FAILED(hr)) return failure("no imaging component", hr);
  auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
      reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  if (!stream) return failure("out of memory", E_OUTOFMEMORY);
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                        decoder.put());
  if (FAILED(hr)) return failure("unknown format", hr);
  ComPtr<IWICBitmapFrameDecode> frame;
  // Only the first frame is decoded, so an animated image yields its first picture.
  hr = decoder->GetFrame(0, frame.put());
  if (FAILED(hr)) return failure("no frame", hr);
  // The frame's size comes from the header; nothing is decoded before it is
  // checked.
  UINT width = 0;
  UINT height = 0;
  hr = frame->GetSize(&width, &height);
  if (FAILED(hr)) return failure("size", hr);
  if (auto size = check_image_size(width, height); !size) return make_error(size.error());
  ComPtr<IWICBitmapSource> rgba;
  // Converts to 32-bit RGBA, four bytes per pixel, whatever the source format.
  hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.get(), rgba.put());
  if (FAILED(hr)) return failure("pixel conversion", hr);
  hr = rgba->GetSize(&width, &height);
  if (FAILED(hr)) return failure("size", hr);
  // Checked again on the converted source, because that size is the one the buffer and stride come
  // from.
  if (auto size = check_image_size(width, height); !size) return make_error(size.error());
  Image image;
  image.width = width;
  image.height = height;
  // Computed in std::size_t so width times height is not formed in UINT; a 100 by 50 image takes
  // 20000 bytes with a stride of 400.
  image.rgba.resize(std::size_t{width} * height * 4);
  hr =
      rgba->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.rgba.size()), image.rgba.data());
  if (FAILED(hr)) return failure("pixels", hr);
  return image;
}

}  // namespace zentario::shell
