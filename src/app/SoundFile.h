#pragma once
// Which sound files the window hands to Qt's sound player: the shared rule
// (window/Sound.h) on a Qt path.

#include <QString>

#include "window/Sound.h"

namespace zelbo {

using window::MaxSoundFileSize;

[[nodiscard]] inline bool IsPlayableSoundFile(const QString& path) {
  return window::IsPlayableSoundFile(std::filesystem::path(path.toStdString()));
}

}  // namespace zelbo
