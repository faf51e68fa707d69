#include "platform/x11/XResources.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace zelbo::x11 {

namespace {

// The trap whose scope is innermost; traps nest and never cross threads here.
thread_local ErrorTrap* activeTrap = nullptr;

}  // namespace

void ShmSegmentDetacher::operator()(XShmSegmentInfo* segment) const {
  XShmDetach(display, segment);
  // The server must have let go before the memory goes away.
  XSync(display, False);
  shmdt(segment->shmaddr);
  delete segment;
}

ShmSegmentPtr CreateShmSegment(Display* display, std::size_t bytes) {
  auto* info = new XShmSegmentInfo{};
  info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info->shmid < 0) {
    delete info;
    return nullptr;
  }
  info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
  if (info->shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(info->shmid, IPC_RMID, nullptr);
    delete info;
    return nullptr;
  }
  info->readOnly = False;
  bool attached = false;
  {
    ErrorTrap trap(display);
    attached = XShmAttach(display, info) && !trap.Failed();
  }
  // Marked for removal now: the id lives on until both sides detach.
  shmctl(info->shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(info->shmaddr);
    delete info;
    return nullptr;
  }
  return ShmSegmentPtr(info, ShmSegmentDetacher{display});
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(activeTrap) {
  XSync(display_, False);
  activeTrap = this;
  previousHandler_ = XSetErrorHandler(&ErrorTrap::Handle);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previousHandler_);
  activeTrap = outer_;
}

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return firstError_ != 0;
}

int ErrorTrap::Handle(Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = activeTrap; trap; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (trap->firstError_ == 0) trap->firstError_ = event->error_code;
      return 0;
    }
  }
  // Another connection's error: whoever handled it before us decides.
  ErrorTrap* outermost = activeTrap;
  while (outermost && outermost->outer_) outermost = outermost->outer_;
  return outermost && outermost->previousHandler_ ? outermost->previousHandler_(display, event) : 0;
}

std::string Property::Bytes() const {
  if (Empty() || format != 8) return {};
  return std::string(reinterpret_cast<const char*>(data.get()), count);
}

std::vector<unsigned long> Property::Longs() const {
  if (Empty() || format != 32) return {};
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  return std::vector<unsigned long>(items, items + count);
}

Property ReadProperty(Display* display, Window window, Atom name, Atom type) {
  Property property;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units; this covers any title or window list there is.
  const int status = XGetWindowProperty(display, window, name, 0, 1 << 22, False, type, &property.type,
                                        &property.format, &property.count, &remaining, &data);
  property.data.reset(data);
  if (status != Success || property.type == None) return Property{};
  return property;
}

}  // namespace zelbo::x11
