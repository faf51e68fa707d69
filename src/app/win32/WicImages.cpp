/*
 * Reads picture files into 24-bit bitmaps and writes such bitmaps as PNG through WIC. Each
 * direction starts COM for the calling thread, gets an imaging factory and then chains its calls
 * on one HRESULT, so the first failure skips the steps that depend on it. The interface pointers
 * are declared after the COM scope, so they are released before COM is shut down.
 */
#include "app/win32/WicImages.h"

#include "platform/win32/WindowsApi.h"
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zelbo {
namespace {

// Releases a COM pointer when it goes.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  // A copy would be a second owner of one reference, and its Release would be one too many.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // For calls that hand back an interface through an out parameter. A pointer already held is
  // overwritten without a Release, so pass an empty Com.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM for the calling thread, for as long as it lives.
class ComScope {
 public:
  // S_FALSE, meaning COM was already started on this thread, counts as success and needs its own
  // CoUninitialize. A failure, such as a thread already in the other apartment model, must not be
  // balanced; ok_ keeps the two apart.
  ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

// E_FAIL, for one, reads "error 0x80004005".
std::string Describe(HRESULT result) {
  char text[64];
  std::snprintf(text, sizeof text, "error 0x%08lx", static_cast<unsigned long>(result));
  return text;
}

bool Factory(Com<IWICImagingFactory>& factory, std::string& error) {
  const HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
  if (FAILED(result)) error = "no imaging component (" + Describe(result) + ")";
  return SUCCEEDED(result);
}

}  // namespace

PlatformBitmap ReadImageFile(const std::filesystem::path& file, std::string& error) {
  ComScope com;
  Com<IWICImagingFactory> factory;
  if (!Factory(factory, error)) return {};
  Com<IWICBitmapDecoder> decoder;
  HRESULT result = factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, decoder.Out());
  if (FAILED(result)) {
    // The file is looked up only after the decoder has refused it, to tell a missing path from a
    // file that is there but unreadable.
    error = GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES ? "no such file"
                                                                         : "not an image (" + Describe(result) + ")";
    return {};
  }
  Com<IWICBitmapFrameDecode> frame;
  // Only the first frame is read, so a multi-page or animated file gives its first picture.
  result = decoder->GetFrame(0, frame.Out());
  Com<IWICBitmapSource> converted;
  if (SUCCEEDED(result))
    result = WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.Get(), converted.Out());
  UINT width = 0, height = 0;
  if (SUCCEEDED(result)) result = converted->GetSize(&width, &height);
  // Sides up to 32768 pass. At that limit a row takes 98304 bytes and the picture 3221225472,
  // which still fits the 32-bit size given to CopyPixels.
  if (FAILED(result) || width == 0 || height == 0 || width > 1 << 15 || height > 1 << 15) {
    error = "cannot decode (" + Describe(result) + ")";
    return {};
  }
  // WIC gives rows top-down; the bitmap keeps them bottom-up, with the same padding.
  PlatformBitmap bitmap = PlatformBitmap::Create(int(width), int(height), 24);
  const UINT stride = bitmap.RowStride();
  std::vector<BYTE> rows(std::size_t(stride) * height);
  result = converted->CopyPixels(nullptr, stride, UINT(rows.size()), rows.data());
  if (FAILED(result)) {
    error = "cannot decode (" + Describe(result) + ")";
    return {};
  }
  for (UINT y = 0; y < height; ++y)
    std::copy_n(rows.data() + std::size_t(y) * stride, stride, bitmap.RowFromTop(int(y)));
  return bitmap;
}

bool WritePngFile(const PlatformBitmap& bitmap, const std::filesystem::path& file, std::string& error) {
  if (bitmap.IsNull() || bitmap.BitsPerPixel() != 24) {
    error = "no picture";
    return false;
  }
  ComScope com;
  Com<IWICImagingFactory> factory;
  if (!Factory(factory, error)) return false;
  Com<IWICStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  HRESULT result = factory->CreateStream(stream.Out());
  if (SUCCEEDED(result)) result = stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE);
  if (SUCCEEDED(result)) result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  if (SUCCEEDED(result)) result = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.Out(), nullptr);
  if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
  const UINT width = UINT(bitmap.Width()), height = UINT(bitmap.Height());
  if (SUCCEEDED(result)) result = frame->SetSize(width, height);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
  // SetPixelFormat writes back the format the encoder settled on. With any other than 24-bit BGR
  // the rows below would be misread, so that counts as a failure.
  if (SUCCEEDED(result) && format != GUID_WICPixelFormat24bppBGR) result = E_FAIL;
  const UINT stride = bitmap.RowStride();
  // PNG rows go in from the top while the bitmap is stored bottom-up, so they are handed over one
  // by one. The const_cast only satisfies WritePixels' signature.
  for (UINT y = 0; SUCCEEDED(result) && y < height; ++y)
    result = frame->WritePixels(1, stride, stride, const_cast<BYTE*>(bitmap.RowFromTop(int(y))));
  // The frame must be committed before the encoder, whose own commit completes the file.
  if (SUCCEEDED(result)) result = frame->Commit();
  if (SUCCEEDED(result)) result = encoder->Commit();
  if (FAILED(result)) error = Describe(result);
  return SUCCEEDED(result);
}

}  // namespace zelbo
