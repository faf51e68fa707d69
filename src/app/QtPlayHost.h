#pragma once
// The play controller's timers and message pumping on Qt's event loop.

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <memory>

#include "platform/Platform.h"
#include "play/PlayController.h"

namespace zelbo {

class QtTimerHost final : public TimerHost, public MessagePump {
 public:
  void Attach(PlayController& controller) { controller_ = &controller; }

  // A window timer: periodic until killed; setting it again restarts it.
  void SetTimer(int id, std::uint32_t milliseconds) override {
    auto& timer = timers_[id];
    if (!timer) {
      timer = std::make_unique<QTimer>();
      timer->setTimerType(Qt::PreciseTimer);
      QObject::connect(timer.get(), &QTimer::timeout, [this, id] { controller_->OnTimer(id); });
    }
    timer->start(int(milliseconds));
  }
  void KillTimer(int id) override {
    if (auto it = timers_.find(id); it != timers_.end()) it->second->stop();
  }
  void PumpMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

 private:
  PlayController* controller_ = nullptr;
  std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace zelbo
