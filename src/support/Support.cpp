// The support component's part that needs no toolkit: the context, the report's text and
// the pages.

#include "support/Support.h"

#include <utility>

#include "support/SupportParts.h"
#include "support/UrlOpener.h"
#include "window/Sites.h"
#include "window/StatusTexts.h"

namespace zelbo::support {
namespace {

SupportContext& Context() {
  static SupportContext context;
  return context;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void SetSupportContext(SupportContext context) { Context() = std::move(context); }

const SupportContext& CurrentContext() { return Context(); }

std::string BugReportText(std::string_view context, WindowHandle window) {
  const SupportContext& c = Context();
  std::string text = std::string("Program: ") + window::MainWindowTitle + " (zelbo " ZELBO_VERSION ")\n";
  text += "Platform: " + SystemDescription() + "\n";
  text += "Reported from: " + std::string(context) + "\n";
  if (window == NoWindow || !c.platform || !c.platform->IsWindow(window)) {
    text += "Game window: no game window\n";
  } else {
    text += "Game window: " + Quoted(c.platform->WindowTitle(window)) + ", class " +
            Quoted(c.platform->WindowClass(window)) + "\n";
  }
  const std::string state = c.lastState ? c.lastState() : std::string();
  // The state while nothing is located is 250 dots, which says nothing to a reader.
  text += "Last game state: " + (state.size() == 7 ? state : std::string("none (the game was not located)")) + "\n";
  text += "\nWhat happened, and what did you expect?\n";
  return text;
}

void RequestAFeature() { OpenUrl(sites::FeatureRequestPage()); }
void HelpFile() { OpenUrl(sites::HelpPage()); }
void Forum() { OpenUrl(sites::ForumPage()); }

}  // namespace zelbo::support
