#pragma once
// Which sound files the window hands to Qt's sound player. The player reads a whole
// file into memory before it plays it, however large it is (gigabytes of silence with a
// wave header, say), and waits for ever on something that is not a file, such as a
// pipe, which then keeps the program from ending. A file it could not play anyway is
// kept from it too, so that all of these are one quiet case.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zelbo {

// Three minutes of CD-quality sound; a start sound is seconds long.
inline constexpr qint64 MaxSoundFileSize = qint64(32) << 20;

// A regular file (or a link to one) of at most MaxSoundFileSize bytes that starts as a
// wave file does.
[[nodiscard]] inline bool IsPlayableSoundFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > MaxSoundFileSize) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(12);
  return head.size() == 12 && (head.startsWith("RIFF") || head.startsWith("RIFX")) && head.mid(8, 4) == "WAVE";
}

}  // namespace zelbo
