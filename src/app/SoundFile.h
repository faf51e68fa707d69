#pragma once
// Which sound files the window hands to Qt's sound player: those window::IsPlayableSoundFile
// lets through. Qt's player reads a whole file before it plays it, and waits for ever on
// a pipe, which then keeps the program from ending.

#include <QString>
#include <QtGlobal>

#include <filesystem>

#include "window/Sound.h"

namespace zelbo {

inline constexpr qint64 MaxSoundFileSize = qint64(window::MaxSoundFileSize);

[[nodiscard]] inline bool IsPlayableSoundFile(const QString& path) {
  return window::IsPlayableSoundFile(std::filesystem::path(path.toStdString()));
}

}  // namespace zelbo
