/*
 * Appends the encoded event name to a configured prefix and opens the result in the browser; an
 * empty prefix turns reporting off.
 */
#include "services/PhpEventHandler.h"

#include "platform/device/Device.h"
#include "platform/net/Net.h"

rl::Ref<PhpEventHandler> PhpEventHandler::Instance;

void PhpEventHandler::bind(rl::ClassBuilder<PhpEventHandler>& b) {
    b.field("EventURL", &PhpEventHandler::EventURL);
    b.method<&PhpEventHandler::PassEvent>("PassEvent");
}

void PhpEventHandler::awake() { Instance = this; }
void PhpEventHandler::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PhpEventHandler::PassEvent(std::string Reference) {
    if (EventURL.empty()) return;
    // Nothing is put between the two parts, so EventURL must already end exactly where the name
    // belongs.
    rl::device::openURL(EventURL + rl::net::urlEncode(Reference));
}
