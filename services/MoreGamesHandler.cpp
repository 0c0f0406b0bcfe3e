/*
 * Shows one promoted game at a time from a fixed list of entry objects. CreateMGList fills the
 * entries with the advert manager's pictures and records how many are usable; until it has run,
 * Open shows the view with no entry. Open hides every entry and lets SetMGList pick the next one,
 * whose position is kept in a preference so the rotation survives a restart. A click is resolved
 * to a link through the same index.
 */
#include "services/MoreGamesHandler.h"

#include "platform/device/Device.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<MoreGamesHandler> MoreGamesHandler::instance;

void MoreGamesHandler::bind(rl::ClassBuilder<MoreGamesHandler>& b) {
    b.field("View", &MoreGamesHandler::View);
    b.field("MGList", &MoreGamesHandler::MGList);
    b.method<&MoreGamesHandler::Open>("Open");
    b.method<&MoreGamesHandler::Close>("Close");
    b.method<&MoreGamesHandler::MGBtnClick>("MGBtnClick");
    b.method<&MoreGamesHandler::CreateMGList>("CreateMGList");
}

void MoreGamesHandler::awake() {
    instance = this;
    services::show(View, false);
}

void MoreGamesHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void MoreGamesHandler::CreateMGList(int count) {
    IsCreatedMGList = true;
    // The count is stored before the manager check, so the rotation works even when no pictures
    // could be assigned.
    MgListCount = count;
    AdManager* m = AdManager::instance.get();
    if (!m) return;
    // The two lists may differ in length; only positions present in both get a picture.
    for (std::size_t i = 0; i < MGList.size() && i < m->MgImgList.size(); ++i)
        if (MGList[i])
            if (auto* img = MGList[i]->getComponentInChildren<rl::RawImage>(true)) img->texture = m->MgImgList[i];
}

void MoreGamesHandler::Open() {
    services::show(View, true);
    // Clearing every entry first leaves at most one visible, which shownEntry relies on when it
    // returns the first it finds.
    for (rl::GameObject* e : MGList) services::show(e, false);
    SetMGList();
}

void MoreGamesHandler::SetMGList() {
    // The recorded count may exceed the entries that exist, so the smaller number limits the
    // index.
    const int count = std::min(MgListCount, int(MGList.size()));
    if (count <= 0) return;
    int next = rl::prefs::getInt("LastShownMGIndex", 0) + 1;
    // Wraps at the end and also repairs a stored value that no longer fits. With 3 entries and 2
    // stored, next becomes 3 and goes back to 0.
    if (next < 0 || next >= count) next = 0;
    services::show(MGList[std::size_t(next)], true);
    services::panelEntrance(MGList[std::size_t(next)]);
    rl::prefs::setInt("LastShownMGIndex", next);
}

int MoreGamesHandler::shownEntry() const {
    for (std::size_t i = 0; i < MGList.size(); ++i)
        if (services::shown(MGList[i])) return int(i);
    return -1;
}

void MoreGamesHandler::MGBtnClick(int index) {
    AdManager* m = AdManager::instance.get();
    // A negative index stands for the entry on show; if none is visible it stays -1 and no link
    // opens.
    if (index < 0) index = shownEntry();
    if (m && index >= 0 && index < int(m->MgLinkToList.size()))
        rl::device::openURL(m->MgLinkToList[std::size_t(index)]);
}

void MoreGamesHandler::Close() { services::show(View, false); }
