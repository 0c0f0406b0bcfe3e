/*
 * Applies the layout, text and colour settings once at start, reading them from Gamesettings and
 * changing the scene's objects in place. The two flags keep the mirroring and the scaling from
 * being applied twice.
 */
#include "mission/Accessiblehud.h"

#include <cmath>
#include <vector>

#include "mission/Gamesettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

void Accessiblehud::bind(rl::ClassBuilder<Accessiblehud>& b) {
    b.field("Mirrorroot", &Accessiblehud::Mirrorroot);
    b.field("Textroot", &Accessiblehud::Textroot);
    b.field("Healthfill", &Accessiblehud::Healthfill);
}

void Accessiblehud::Mirror(rl::RectTransform& rt) {
    // Both anchors are read first because each new one comes from the opposite old one: 0.1 to 0.4
    // becomes 0.6 to 0.9.
    const float aMin = rt.anchorMin.x, aMax = rt.anchorMax.x;
    rt.anchorMin.x = 1 - aMax;
    rt.anchorMax.x = 1 - aMin;
    rl::Vec2 p = rt.anchoredPosition();
    // Example: anchor 1, pivot 1, x -100 and width 200 give anchor 0 and x 300, so a gap of 100 on
    // the right becomes 100 on the left.
    if (aMin == aMax) {
        // The left edge L = a·W + x − pivot·w goes to W − (L + w) with the anchor at 1 − a.
        p.x = -p.x + (2 * rt.pivot.x - 1) * rt.sizeDelta.x;
    } else {
        rt.pivot.x = 1 - rt.pivot.x;
        p.x = -p.x;
    }
    rt.setAnchoredPosition(p);
}

void Accessiblehud::start() {
    if (Gamesettings::on(Gamesettings::Lefthanded) && Mirrorroot && !m_mirrored) {
        const rl::Transform& root = Mirrorroot->transform();
        for (int i = 0; i < root.childCount(); ++i)
            if (rl::RectTransform* rt = root.child(i)->gameObject()->getComponent<rl::RectTransform>()) Mirror(*rt);
        m_mirrored = true;
    }
    const float scale = Gamesettings::Textscalefactor();
    if (scale != 1 && Textroot && !m_scaled) {
        std::vector<rl::Text*> texts;
        Textroot->getComponentsInChildren(texts, true);
        // Overwrites the size: at 1.25, 14 becomes 18, and a second pass would make it 23.
        for (rl::Text* t : texts) t->fontSize = int(std::lround(float(t->fontSize) * scale));
        m_scaled = true;
    }
    if (Healthfill) Healthfill->color = Gamesettings::Healthcolour(1);
}
