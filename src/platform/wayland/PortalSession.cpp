/*
 * Gets the user's consent to share the screen and drive the pointer through the desktop portal
 * over D-Bus, then sends input through the session it opened. The constructor starts a thread that
 * runs the handshake: session, devices, sources, start, then a PipeWire descriptor. Until the
 * state leaves Asking, that thread alone uses the bus and fills in the results; storing the final
 * state is what hands them to the caller. From then on the caller's threads share the bus under a
 * mutex, for input calls and for noticing that the session was closed. The destructor cancels a
 * handshake still running and joins its thread before it closes anything.
 */
#include "platform/wayland/PortalSession.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

namespace zelbo::wayland {
namespace {

constexpr char PortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char ScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr char RemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char Request[] = "org.freedesktop.portal.Request";
constexpr char Session[] = "org.freedesktop.portal.Session";

// The portal's numbers.
constexpr std::uint32_t Keyboard = 1, Pointer = 2;
// These values are bits that can be combined: a portal offering 7 as source types leaves 3 after
// masking with Monitor | Window.
constexpr std::uint32_t Monitor = 1, Window = 2;
constexpr std::uint32_t CursorHidden = 1, CursorMetadata = 4;
constexpr std::uint32_t PersistUntilRevoked = 2;
// Response codes: the user cancelled, or something else ended the request.
constexpr std::uint32_t ResponseCancelled = 1;

// How long a step that shows no dialog may take before the portal counts as failed.
constexpr std::chrono::seconds StepLimit{30};

// Flushing first sends messages still queued, which a plain unref would drop with the connection.
struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotDeleter {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using BusPtr = std::unique_ptr<sd_bus, BusDeleter>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageDeleter>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotDeleter>;

// An sd_bus_error that frees itself.
struct BusError {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  ~BusError() { sd_bus_error_free(&e); }
  // `result` is the negative errno an sd-bus call returned. The error text from the bus is
  // preferred when there is one, as it names the cause more closely than the errno does.
  [[nodiscard]] std::string Text(int result) const {
    if (sd_bus_error_is_set(&e)) return std::string(e.name) + ": " + (e.message ? e.message : "");
    return std::strerror(-result);
  }
};

// What a Response said: its code and the results the assistant uses.
struct Response {
  bool received = false;
  // Starts at neither 0 (success) nor 1 (cancelled), so an answer whose code cannot be read, or
  // that never came, counts as a failure.
  std::uint32_t code = 2;
  std::string sessionHandle;
  std::vector<SharedStream> streams;
  std::uint32_t devices = 0;
  std::string restoreToken;
};

// Calls `read` for each entry of an a{sv} dictionary, positioned inside the variant
// whose contents it is given; an entry `read` leaves alone is skipped.
void ForEachEntry(sd_bus_message* m, const std::function<bool(std::string_view key, std::string_view contents)>& read) {
  // The reader must keep to whole values: `read` either consumes the variant's contents and
  // returns true, or consumes nothing and returns false. Anything else leaves the message at the
  // wrong place for the next entry.
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return;
  // Entering returns 0 at the end of the array, which ends the loop; an empty dictionary therefore
  // calls `read` not once.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    char type = 0;
    const char* contents = nullptr;
    // For a variant, `contents` is the signature of what it holds, such as "u" or "(ii)". The
    // callbacks compare it before reading, so a value of an unexpected type is skipped instead of
    // misread.
    if (sd_bus_message_read(m, "s", &key) < 0 || sd_bus_message_peek_type(m, &type, &contents) <= 0) break;
    bool done = false;
    if (type == 'v' && contents && sd_bus_message_enter_container(m, 'v', contents) > 0) {
      done = read(key, contents);
      // sd-bus refuses to leave a container that still has unread contents, so what the callback
      // left must be skipped first.
      if (!done) sd_bus_message_skip(m, contents);
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
}

bool ReadPair(sd_bus_message* m, std::string_view contents, int& a, int& b) {
  // The signature is tested first, so on a mismatch nothing is consumed and ForEachEntry can skip
  // the value.
  return contents == "(ii)" && sd_bus_message_read(m, "(ii)", &a, &b) >= 0;
}

// Each stream is a struct of its node number and a dictionary of properties. Properties that are
// absent or of another type keep the defaults of SharedStream.
void ReadStreams(sd_bus_message* m, std::vector<SharedStream>& streams) {
  if (sd_bus_message_enter_container(m, 'a', "(ua{sv})") <= 0) return;
  while (sd_bus_message_enter_container(m, 'r', "ua{sv}") > 0) {
    SharedStream stream;
    sd_bus_message_read(m, "u", &stream.node);
    ForEachEntry(m, [&](std::string_view key, std::string_view contents) {
      if (key == "position") return ReadPair(m, contents, stream.position.x, stream.position.y);
      if (key == "size") return ReadPair(m, contents, stream.size.width, stream.size.height);
      if (key == "source_type" && contents == "u") return sd_bus_message_read(m, "u", &stream.sourceType) >= 0;
      return false;
    });
    sd_bus_message_exit_container(m);
    streams.push_back(stream);
  }
  sd_bus_message_exit_container(m);
}

// Runs inside sd_bus_process, called from Wait, on the handshake's thread. `userdata` is the
// Response that Ask was given.
int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto& r = *static_cast<Response*>(userdata);
  // Set before anything is parsed, so that even a malformed answer ends the wait; its code then
  // stays 2 and Ask reports failure.
  r.received = true;
  if (sd_bus_message_read(m, "u", &r.code) < 0) return 0;
  ForEachEntry(m, [&](std::string_view key, std::string_view contents) {
    const char* text = nullptr;
    // The handle is accepted as a plain string or as an object path; the signature's first letter
    // tells sd-bus which of the two to read.
    if (key == "session_handle" && (contents == "s" || contents == "o")) {
      if (sd_bus_message_read_basic(m, contents[0], &text) < 0) return false;
      r.sessionHandle = text;
      return true;
    }
    if (key == "restore_token" && contents == "s") {
      if (sd_bus_message_read_basic(m, 's', &text) < 0) return false;
      r.restoreToken = text;
      return true;
    }
    if (key == "devices" && contents == "u") return sd_bus_message_read(m, "u", &r.devices) >= 0;
    if (key == "streams" && contents == "a(ua{sv})") {
      ReadStreams(m, r.streams);
      return true;
    }
    return false;
  });
  return 0;
}

// A file that is absent or unreadable gives an empty token, and the handshake then sends no
// restore_token.
std::string ReadToken(const std::filesystem::path& file) {
  if (file.empty()) return {};
  std::ifstream in(file);
  std::string token;
  std::getline(in, token);
  return token;
}

// Kept for this user only, and written whole or not at all.
void WriteToken(const std::filesystem::path& file, const std::string& token) {
  // An empty token leaves the file as it is, so a start that brought none does not erase an
  // earlier one.
  if (file.empty() || token.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  // The new file lies in the same directory, so the rename replaces the old one in a single step.
  // After a failed or short write the rename is left out and the old token stays in place.
  const std::filesystem::path fresh = file.string() + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = token + "\n";
  const bool written = write(fd, line.data(), line.size()) == ssize_t(line.size());
  close(fd);
  if (written) std::filesystem::rename(fresh, file, ignored);
}

}  // namespace

// Shared by the handshake's thread and the caller. `bus` is declared before `closedSlot`, so the
// slot is released first when the members are destroyed in reverse order.
struct PortalSession::Impl {
  PortalOptions options;
  BusPtr bus;
  std::atomic<State> state{State::Asking};
  // Written by the handshake before its last state, read after it.
  std::string problem;
  SharedStream stream;
  bool pointerInFrames = false;
  bool remembers = false;
  int pipewireFd = -1;
  std::string sessionHandle;
  std::string sender;  // the connection's unique name, as request paths spell it
  unsigned tokens = 0;
  int cancelFd = -1;
  SlotPtr closedSlot;
  // The bus, once the handshake is over: input calls and Current() take turns.
  std::mutex busMutex;
  std::thread thread;

  // ---- The handshake, on its own thread -------------------------------------------

  void Run() {
    // A session that did not become Ready is closed before the state is stored, while this thread
    // is still the only user of the bus. Once the state is stored, the caller may read the
    // results, so nothing may be written after it.
    const State last = Handshake();
    if (last != State::Ready) CloseSession();
    state = last;
  }

  State Handshake() {
    sd_bus* opened = nullptr;
    if (const int r = sd_bus_open_user(&opened); r < 0)
      return Fail(State::Missing, "no session bus: " + std::string(std::strerror(-r)));
    bus.reset(opened);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || unique == nullptr)
      return Fail(State::Failed, "the session bus gave no name");
    sender = unique + 1;  // ":1.42" is "1_42" in a request's path
    for (char& c : sender)
      if (c == '.') c = '_';

    // The portal is there when it answers for both interfaces.
    std::uint32_t sourceTypes = 0, cursorModes = 0, deviceTypes = 0, remoteVersion = 0;
    std::string why;
    if (!Property(ScreenCast, "AvailableSourceTypes", sourceTypes, why) ||
        !Property(ScreenCast, "AvailableCursorModes", cursorModes, why) ||
        !Property(RemoteDesktop, "AvailableDeviceTypes", deviceTypes, why) ||
        !Property(RemoteDesktop, "version", remoteVersion, why))
      return Fail(State::Missing, why);
    // Kinds of source beyond these two are dropped here, since the same mask is sent later in
    // SelectSources. Keyboard support is not required, but pointer support is.
    sourceTypes &= Monitor | Window;
    if (sourceTypes == 0 || (deviceTypes & Pointer) == 0)
      return Fail(State::Missing, "the portal shares no screen, or takes no pointer input");

    Response created;
    if (!Ask(RemoteDesktop, "CreateSession", [&](sd_bus_message* m) {
          return sd_bus_message_append(m, "{sv}", "session_handle_token", "s", NewToken().c_str()) >= 0;
        }, created, false))
      return Unanswered(created, "CreateSession");
    // The handle is the object path of the session: it is the first argument of the later requests
    // and the path on which the Closed signal is awaited.
    sessionHandle = created.sessionHandle;
    if (sessionHandle.empty()) return Fail(State::Failed, "the portal made no session");
    WatchSession();

    // Since version 2 the portal can keep the user's choice: the next start then needs
    // no dialog, until the user takes the permission back.
    remembers = remoteVersion >= 2;
    const std::string token = remembers ? ReadToken(options.tokenFile) : std::string();
    Response devices;
    if (!Ask(RemoteDesktop, "SelectDevices", [&](sd_bus_message* m) {
          // Only devices the portal offers are asked for: with 7 available, (1 | 2) & 7 gives 3,
          // keyboard and pointer; with 2 available, the pointer alone.
          if (sd_bus_message_append(m, "{sv}", "types", "u", (Keyboard | Pointer) & deviceTypes) < 0) return false;
          if (!remembers) return true;
          if (sd_bus_message_append(m, "{sv}", "persist_mode", "u", PersistUntilRevoked) < 0) return false;
          return token.empty() || sd_bus_message_append(m, "{sv}", "restore_token", "s", token.c_str()) >= 0;
        }, devices, false))
      return Unanswered(devices, "SelectDevices");

    // The pointer comes as metadata or is left out, so it is not asked to be drawn into the
    // picture. With modes 7 the metadata bit 4 is set and used; with 3 it is missing and the
    // pointer stays hidden.
    pointerInFrames = (cursorModes & CursorMetadata) != 0;
    Response sources;
    if (!Ask(ScreenCast, "SelectSources", [&](sd_bus_message* m) {
          return sd_bus_message_append(m, "{sv}", "types", "u", sourceTypes) >= 0 &&
                 sd_bus_message_append(m, "{sv}", "multiple", "b", 0) >= 0 &&
                 sd_bus_message_append(m, "{sv}", "cursor_mode", "u",
                                       pointerInFrames ? CursorMetadata : CursorHidden) >= 0;
        }, sources, false))
      return Unanswered(sources, "SelectSources");

    Response started;
    // The one step that may show a dialog, so it waits without a time limit; the user's answer or
    // a cancel ends it.
    if (!Ask(RemoteDesktop, "Start", [](sd_bus_message*) { return true; }, started, true))
      return Unanswered(started, "Start");
    if (started.streams.empty()) return Fail(State::Failed, "the portal shared no stream");
    // What was granted can be less than what was offered, so the pointer is checked again in the
    // answer. A missing keyboard does not end the handshake.
    if ((started.devices & Pointer) == 0) return Fail(State::Refused, "the pointer was not allowed");
    stream = started.streams.front();
    // Stored only after a successful start with the pointer allowed, so a refused attempt leaves
    // the earlier token alone.
    if (remembers) WriteToken(options.tokenFile, started.restoreToken);

    BusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus.get(), options.service.c_str(), PortalPath, ScreenCast, "OpenPipeWireRemote",
                                     &error.e, &reply, "oa{sv}", sessionHandle.c_str(), 0);
    MessagePtr owned(reply);
    int fd = -1;
    if (r < 0 || sd_bus_message_read(reply, "h", &fd) < 0 || fd < 0)
      return Fail(State::Failed, "OpenPipeWireRemote: " + error.Text(r));
    // The descriptor read from the reply belongs to the message and is closed with it, so the
    // session keeps a duplicate of its own.
    pipewireFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return State::Ready;
  }

  // Records the reason and hands the state back, so that a step can return both in one expression.
  // Run stores the state later, which makes the text readable to Problem().
  State Fail(State final, std::string why) {
    problem = std::move(why);
    return final;
  }

  // What a request that did not succeed means.
  State Unanswered(const Response& response, const char* step) {
    // The order matters: a session closed meanwhile outranks the rest, then a reason Ask or Wait
    // already recorded is kept. Only then does the code decide: 1 is a refusal, while 2 from Start
    // becomes "Start was answered with code 2".
    if (state == State::Ended) return State::Ended;
    if (!problem.empty()) return State::Failed;
    if (response.received && response.code == ResponseCancelled) return State::Refused;
    return Fail(State::Failed, std::string(step) + " was answered with code " + std::to_string(response.code));
  }

  // The counter keeps the names apart within this process. In process 4711, CreateSession's
  // request is "zelbo4711_1", its session "zelbo4711_2", and the SelectDevices request
  // "zelbo4711_3".
  std::string NewToken() { return "zelbo" + std::to_string(getpid()) + "_" + std::to_string(++tokens); }

  // Leaves `value` for use only on success; on failure `why` names the interface, the property and
  // the error, and the handshake reports the portal as missing.
  bool Property(const char* interface, const char* name, std::uint32_t& value, std::string& why) {
    BusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_get_property(bus.get(), options.service.c_str(), PortalPath, interface, name, &error.e,
                                      &reply, "u");
    MessagePtr owned(reply);
    if (r < 0 || sd_bus_message_read(reply, "u", &value) < 0) {
      why = std::string(interface) + "." + name + ": " + error.Text(r);
      return false;
    }
    return true;
  }

  // Calls a method that answers with a Request, and waits for the Response: without a
  // limit where a dialog may be open, else for StepLimit. False when it did not
  // succeed (`response` says why, or `problem` does), or the wait was given up.
  bool Ask(const char* interface, const char* method, const std::function<bool(sd_bus_message*)>& fill,
           Response& response, bool dialog) {
    const std::string token = NewToken();
    // The path is worked out in advance from the connection's name and the token, for example
    // /org/freedesktop/portal/desktop/request/1_42/zelbo4711_1.
    std::string path = std::string(PortalPath) + "/request/" + sender + "/" + token;
    // Listening before the call: the Response may come before the call's reply.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus.get(), &slot, nullptr, path.c_str(), Request, "Response", &OnResponse, &response) < 0) {
      problem = std::string(method) + ": cannot listen for the answer";
      return false;
    }
    // The match ends with this function, so OnResponse cannot write to the caller's `response`
    // after that has gone out of scope.
    SlotPtr match(slot);

    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus.get(), &call, options.service.c_str(), PortalPath, interface, method);
    MessagePtr owned(call);
    // The arguments must follow the method's signature: the session's path except when it is being
    // created, for Start one more string, and the dictionary of options last.
    if (r >= 0 && std::strcmp(method, "CreateSession") != 0)
      r = sd_bus_message_append(call, "o", sessionHandle.c_str());
    if (r >= 0 && std::strcmp(method, "Start") == 0) r = sd_bus_message_append(call, "s", "");
    if (r >= 0) r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "handle_token", "s", token.c_str());
    // `fill` adds its entries to the open dictionary. Its failure is turned into an errno, so that
    // it takes the same way out as a failed append.
    if (r >= 0 && !fill(call)) r = -EINVAL;
    if (r >= 0) r = sd_bus_message_close_container(call);
    BusError error;
    sd_bus_message* reply = nullptr;
    // This waits only for the reply that names the request. A Response arriving meanwhile stays
    // queued until Wait processes the bus.
    if (r >= 0) r = sd_bus_call(bus.get(), call, 0, &error.e, &reply);
    MessagePtr replyOwned(reply);
    if (r < 0) {
      problem = std::string(method) + ": " + error.Text(r);
      return false;
    }
    // A portal older than the handle token answers on a path of its own choosing.
    const char* handle = nullptr;
    if (sd_bus_message_read(reply, "o", &handle) >= 0 && handle && path != handle && !response.received) {
      // Kept up to date because the Close call below goes to this path. The first match is
      // replaced only once listening on the new path has succeeded.
      path = handle;
      sd_bus_slot* other = nullptr;
      if (sd_bus_match_signal(bus.get(), &other, nullptr, path.c_str(), Request, "Response", &OnResponse,
                              &response) >= 0)
        match.reset(other);
    }
    if (!Wait(response.received, dialog ? std::nullopt : std::optional(StepLimit))) {
      // Given up (the program ends, or the portal is silent): the dialog goes too.
      sd_bus_call_method(bus.get(), options.service.c_str(), path.c_str(), Request, "Close", nullptr, nullptr, "");
      // A reason Wait recorded, such as a broken bus, is kept, and a cancel by the program is not
      // described as silence of the portal.
      if (problem.empty() && !cancelled) problem = std::string(method) + " was never answered";
      return false;
    }
    return response.code == 0;
  }

  // Runs the bus until `done`, the limit, or a cancel. False unless `done`.
  bool Wait(const bool& done, std::optional<std::chrono::seconds> limit) {
    // `done` is a reference to the flag OnResponse sets while sd_bus_process runs in this loop, so
    // it changes without an assignment here. The deadline is used only when there is a limit.
    const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::seconds(0));
    while (!done && !cancelled) {
      const int r = sd_bus_process(bus.get(), nullptr);
      if (r < 0) {
        problem = std::string("the session bus: ") + std::strerror(-r);
        return false;
      }
      // Something was handled and more may already be queued in the connection. Polling now could
      // sleep on messages that were read from the socket before, so the queue is emptied first.
      if (r > 0) continue;
      int timeout = -1;
      if (limit) {
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) return false;
        timeout = int(left.count());
      }
      // The second descriptor lets the destructor wake a wait that has no limit. Should the
      // eventfd not exist, its -1 is ignored by poll.
      pollfd fds[2] = {{sd_bus_get_fd(bus.get()), short(sd_bus_get_events(bus.get())), 0}, {cancelFd, POLLIN, 0}};
      // After a signal the loop simply goes round again; `revents` starts at zero, so an
      // interrupted poll does not look like a cancel.
      if (poll(fds, 2, timeout) < 0 && errno != EINTR) return false;
      if (fds[1].revents & POLLIN) cancelled = true;
    }
    // Returns the flag and not merely true, so that leaving the loop through a cancel counts as
    // not answered.
    return done;
  }

  // The session may be closed by the portal (the user stopped the share from the
  // desktop, the portal went away).
  void WatchSession() {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus.get(), &slot, nullptr, sessionHandle.c_str(), Session, "Closed",
                            [](sd_bus_message*, void* userdata, sd_bus_error*) {
                              // Runs on whichever thread is processing the bus: the handshake's
                              // during Wait, the caller's during Poll. That is one reason why the
                              // state is atomic.
                              static_cast<Impl*>(userdata)->state = State::Ended;
                              return 0;
                            },
                            this) >= 0)
      closedSlot.reset(slot);
  }

  void CloseSession() {
    // Does nothing before a session exists or after it was closed. Clearing the handle below lets
    // both Run and the destructor call this without closing twice.
    if (!bus || sessionHandle.empty()) return;
    sd_bus_call_method(bus.get(), options.service.c_str(), sessionHandle.c_str(), Session, "Close", nullptr, nullptr,
                       "");
    sessionHandle.clear();
  }

  // ---- After the handshake, on the caller's thread ---------------------------------

  // Takes in what the portal said meanwhile (a Closed session); asked for many times a
  // search, it reads the bus at most ten times a second.
  void Poll() {
    std::lock_guard lock(busMutex);
    const auto now = std::chrono::steady_clock::now();
    // A closed session can thus go unnoticed for about 100 ms, longer if Current() is not called.
    if (now - lastPoll < std::chrono::milliseconds(100)) return;
    lastPoll = now;
    // One call handles at most one message, so it is repeated until nothing is left. A Closed
    // signal that arrived while Notify waited for its reply is also taken in here.
    while (bus && sd_bus_process(bus.get(), nullptr) > 0) {
    }
  }
  std::chrono::steady_clock::time_point lastPoll{};

  // The session and an empty options dictionary come first in the message, then the method's own
  // arguments from `append`. It waits for the portal's reply, so false also covers input the
  // portal turned down.
  bool Notify(const char* method, const std::function<int(sd_bus_message*)>& append) {
    if (state != State::Ready) return false;
    std::lock_guard lock(busMutex);
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus.get(), &call, options.service.c_str(), PortalPath, RemoteDesktop,
                                           method);
    MessagePtr owned(call);
    if (r >= 0) r = sd_bus_message_append(call, "oa{sv}", sessionHandle.c_str(), 0);
    if (r >= 0) r = append(call);
    BusError error;
    if (r >= 0) r = sd_bus_call(bus.get(), call, 0, &error.e, nullptr);
    return r >= 0;
  }

  // Atomic because the destructor may set it while the handshake's thread reads it. Once set it
  // stays set, so later waits end at once.
  std::atomic<bool> cancelled{false};
};

PortalSession::PortalSession(PortalOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  // Made before the thread starts, since Wait reads it there without a lock.
  impl_->cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread holds a plain pointer to the Impl, which stays at its place on the heap; the
  // destructor joins the thread before the Impl is freed.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

PortalSession::~PortalSession() {
  const std::uint64_t one = 1;
  // The eventfd stays readable because nobody reads it, so the cancel is noticed even if the
  // thread reaches poll only later. The flag is the fallback when the write fails.
  if (impl_->cancelFd >= 0 && write(impl_->cancelFd, &one, sizeof one) < 0) impl_->cancelled = true;
  if (impl_->thread.joinable()) impl_->thread.join();
  // After the join no other thread of this class uses the bus. This ends the share if the session
  // is still open.
  impl_->CloseSession();
  if (impl_->pipewireFd >= 0) close(impl_->pipewireFd);
  if (impl_->cancelFd >= 0) close(impl_->cancelFd);
}

PortalSession::State PortalSession::Current() {
  // The bus is read before the state is returned, so a Closed signal found now is reported by this
  // very call. While Asking it must be left alone, as the handshake's thread is using it.
  if (impl_->state == State::Ready) impl_->Poll();
  return impl_->state;
}

// While Asking the text is withheld, because the handshake's thread may be writing it at that
// moment.
std::string PortalSession::Problem() const { return impl_->state == State::Asking ? std::string() : impl_->problem; }

// Read without a lock, as are the two flags below: the values are settled only once Current() has
// returned something other than Asking.
const SharedStream& PortalSession::Stream() const { return impl_->stream; }

bool PortalSession::PointerInFrames() const { return impl_->pointerInFrames; }

bool PortalSession::Remembers() const { return impl_->remembers; }

// Ownership passes to the caller, who must close the descriptor. A second call returns -1, and the
// destructor closes only one that was not taken.
int PortalSession::TakePipeWireFd() {
  if (impl_->state != State::Ready) return -1;
  return std::exchange(impl_->pipewireFd, -1);
}

bool PortalSession::PointerMotionAbsolute(double x, double y) {
  return impl_->Notify("NotifyPointerMotionAbsolute", [&](sd_bus_message* m) {
    // The node says which shared stream the coordinates belong to, so x and y are positions within
    // that stream, not on the whole desktop.
    return sd_bus_message_append(m, "udd", impl_->stream.node, x, y);
  });
}

bool PortalSession::PointerButton(int button, bool pressed) {
  return impl_->Notify("NotifyPointerButton", [&](sd_bus_message* m) {
    // The button code is passed on unchanged as a signed number, followed by 1 for pressed or 0
    // for released. A press stays in force until a second call releases it.
    return sd_bus_message_append(m, "iu", button, std::uint32_t(pressed ? 1 : 0));
  });
}

bool PortalSession::KeyboardKeycode(int key, bool pressed) {
  return impl_->Notify("NotifyKeyboardKeycode", [&](sd_bus_message* m) {
    return sd_bus_message_append(m, "iu", key, std::uint32_t(pressed ? 1 : 0));
  });
}

}  // namespace zelbo::wayland
