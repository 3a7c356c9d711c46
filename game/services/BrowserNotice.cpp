/*
 * Activation drives the timing here: onEnable schedules Hide by name, and Show switches an active
 * notice off first so that onEnable runs again.
 */
#include "game/services/BrowserNotice.h"

#include "engine/core/Object.h"
#include "engine/core/Platform.h"
#include "engine/core/Runtime.h"

void BrowserNotice::onEnable() {
  rt().cancelCalls(*this);  // a second open starts the time again
  invoke("Hide", time, eng::TimeKind::Real);
}

void BrowserNotice::Hide() { object().setActive(false); }

void BrowserNotice::Show() {
  if (object().activeSelf()) object().setActive(false);  // restarts the time
  object().setActive(true);
}

namespace furrow {

void openOutsideAddress(eng::Runtime& rt, const std::string& url) {
  rt.platform().openAddress(url);
  // The search has to include inactive objects, because a notice that has hidden itself is
  // inactive.
  if (auto* notice = rt.findObjectOfType<BrowserNotice>(true)) notice->Show();
}

}  // namespace furrow
