// `zelbo inspect` on any PNG or BMP file: Qt decodes it (Qt is not ours and is not
// instrumented), our code turns it into a bitmap and reads the game in it. Only PNG
// and BMP files of a screen's size go through, so that the time goes into our code.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Inspect.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr qint64 MaxPixels = 1024 * 768;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Qt's complaints about broken files, and the JSON the command prints, are noise here.
  qInstallMessageHandler(Quiet);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) ::dup2(null, STDOUT_FILENO);
  // The command keeps its log in the temporary folder: keep it in ours.
  setenv("TMPDIR", zelbo::fuzz::ScratchFolder("inspect").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader probe(&buffer);
  const QByteArray format = probe.format();
  if (format != "png" && format != "bmp") return 0;
  const QSize dimensions = probe.size();
  if (!dimensions.isValid() || qint64(dimensions.width()) * dimensions.height() > MaxPixels) return 0;

  const std::string file = (zelbo::fuzz::ScratchFolder("inspect") / "shot").string();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 std::streamsize(size));
  std::string argument = file;
  char* argv[] = {argument.data(), nullptr};
  const int status = zelbo::RunInspect(1, argv);
  ZELBO_FUZZ_CHECK(status == 0 || status == 2);
  return 0;
}
