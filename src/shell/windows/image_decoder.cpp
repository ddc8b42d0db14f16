// windows.h must come before the other system headers.
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <string>

#include "shell/image.h"

namespace zentario::modules {
namespace {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_ != nullptr) ptr_->Release();
  }
  T* get() const { return ptr_; }
  T** out() { return &ptr_; }
  T* operator->() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
};

Error failure(const char* step, HRESULT hr) {
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
  return make_error(std::string("failed to decode the image: ") + step + " (" + code + ")");
}

}  // namespace

Expected<Image> decode_image(std::string_view bytes) {
  // Callers are on the user-interface thread, which has COM; make sure of it
  // for any other thread, and undo only what was done here.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct ComScope {
    HRESULT hr;
    ~ComScope() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } scope{com};

  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
  if (FAILED(hr)) return failure("no imaging component", hr);
  ComPtr<IStream> stream;
  *stream.out() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<UINT>(bytes.size()));
  if (stream.get() == nullptr) return failure("out of memory", E_OUTOFMEMORY);
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                        decoder.out());
  if (FAILED(hr)) return failure("unknown format", hr);
  ComPtr<IWICBitmapFrameDecode> frame;
  hr = decoder->GetFrame(0, frame.out());
  if (FAILED(hr)) return failure("no frame", hr);
  ComPtr<IWICBitmapSource> rgba;
  hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.get(), rgba.out());
  if (FAILED(hr)) return failure("pixel conversion", hr);
  UINT width = 0;
  UINT height = 0;
  hr = rgba->GetSize(&width, &height);
  if (FAILED(hr)) return failure("size", hr);
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(std::size_t{width} * height * 4);
  hr =
      rgba->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.rgba.size()), image.rgba.data());
  if (FAILED(hr)) return failure("pixels", hr);
  return image;
}

}  // namespace zentario::modules
