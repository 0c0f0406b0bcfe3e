/*
 * Passes a like click to AdManager, first as an event and then as a share, doing nothing without a
 * manager.
 */
#include "services/FBLikeNewHandler.h"

#include "services/AdManager.h"

void FBLikeNewHandler::bind(rl::ClassBuilder<FBLikeNewHandler>& b) {
    b.method<&FBLikeNewHandler::LikeBtnClick>("LikeBtnClick");
}

void FBLikeNewHandler::LikeBtnClick() {
    AdManager* m = AdManager::instance.get();
    if (!m) return;
    m->OneTimeEvent("FBlikeEvent", "FBlikeEvent");
    m->FacebookShare(0);
}
