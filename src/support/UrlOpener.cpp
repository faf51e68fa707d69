#include "support/UrlOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace zelbo::support {
namespace {

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

bool OpenUrl(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return true;
  }
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace zelbo::support
