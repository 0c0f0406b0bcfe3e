/*
 * Drives the UI with injected touches and checks which element hears of them and what its bindings
 * then call. An injected touch is acted on in the next frame call, so the order is inject, frame,
 * check; a move or release without a frame after it has no effect yet. Probe records the raw
 * pointer notifications, Receiver is what the bindings call, and OneObjectResolver turns the
 * reference in a binding's data into an object. Positions are screen points with y growing
 * upwards, and an element's rect is given as offset and size within its parent.
 */
#include "UiFixture.h"
#include "platform/core/Log.h"

using namespace rl;
using uitest::UiWorld;

namespace {
/// Records the pointer notifications it gets.
class Probe : public Component {
    RL_CLASS(Probe, Component)
public:
    // Nothing is called by name on a Probe, since its hooks are virtual overrides, so there is
    // nothing to bind.
    static void bind(ClassBuilder<Probe>&) {}
    struct Entry {
        // 'd' for down, 'g' for drag, 'u' for up; kinds() joins them in order of arrival, so a
        // press, two drags and a release read "dggu".
        char kind;
        int id;
        Vec2 pos;
    };
    std::vector<Entry> log;
    void onPointerDown(const PointerEvent& e) override { log.push_back({'d', e.pointerId, e.position}); }
    void onDrag(const PointerEvent& e) override { log.push_back({'g', e.pointerId, e.position}); }
    void onPointerUp(const PointerEvent& e) override { log.push_back({'u', e.pointerId, e.position}); }
    std::string kinds() const {
        std::string s;
        for (auto& e : log) s += e.kind;
        return s;
    }
};

/// The target of button bindings.
class Receiver : public Component {
    RL_CLASS(Receiver, Component)
public:
    static void bind(ClassBuilder<Receiver>& b) {
        b.method<&Receiver::Addscore>("Addscore");
        b.method<&Receiver::Setlevel>("Setlevel");
    }
    // calls rises with either method, so a test can tell "not called" from "called with the value
    // it already had".
    int score = 0, calls = 0;
    // No binding in these tests passes -1, so it means Setlevel has not run.
    float level = -1;
    void Addscore(int n) {
        score += n;
        ++calls;
    }
    void Setlevel(float v) {
        level = v;
        ++calls;
    }
};

/// Resolves {"ref": "receiver"} to one object, as the scene loader would.
struct OneObjectResolver : FieldResolver {
    GameObject* obj;
    explicit OneObjectResolver(GameObject* o) : obj(o) {}
    GameObject* resolveObject(const Value& v, std::string& err) override {
        if (v["ref"].asString() == "receiver") return obj;
        err = "no object " + v["ref"].asString();
        return nullptr;
    }
    // Goes through resolveObject, so an unknown reference gives null with err already filled, and
    // getComponent is not called on a null object.
    Component* resolveComponent(const Value& v, const ClassInfo* cls, std::string& err) override {
        GameObject* o = resolveObject(v, err);
        return o ? o->getComponent(cls) : nullptr;
    }
};

struct Events : UiWorld {
    void SetUp() override {
        UiWorld::SetUp();
        // Registered before any test adds these components or names "Receiver" in binding data.
        registerClass<Probe>();
        registerClass<Receiver>();
    }
    // The press gets a frame of its own; the move and the release share the next one. The release
    // is therefore judged at `up`, which is how a tap that ends off the button is made.
    void tap(Vec2 down, Vec2 up, int id = 0) {
        Input::injectTouchDown(id, down);
        frame();
        Input::injectTouchMove(id, up);
        Input::injectTouchUp(id, up);
        frame();
    }
};
}  // namespace

TEST_F(Events, RayCasterListsEveryElementFrontToBackAndFindsTheJoystick) {
    Canvas* back = canvas("Back", 0);
    Canvas* front = canvas("Front", 5);
    image(back->gameObject(), "Panel", {0, 0}, {800, 600});
    Image* stick = image(back->gameObject(), "Joystick", {50, 50}, {200, 200});
    image(stick->gameObject(), "Knob", {50, 50}, {100, 100});
    image(back->gameObject(), "Hidden", {0, 0}, {800, 600})->gameObject()->setActive(false);
    image(front->gameObject(), "Overlay", {0, 0}, {800, 600})->raycastTarget = false;
    image(front->gameObject(), "Badge", {100, 100}, {50, 50});
    Image* off = image(back->gameObject(), "Disabled", {0, 0}, {800, 600});
    off->setEnabled(false);

    std::vector<std::string> names;
    // (120, 120) lies inside all seven images. Hidden is inactive, Overlay is no raycast target
    // and Disabled has its component off, so four remain. Front's order of 5 puts Badge first, and
    // within Back a child comes before its parent: Knob, Joystick, Panel.
    for (GameObject* o : ui::raycastAll({120, 120})) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Badge", "Knob", "Joystick", "Panel"}));

    bool joystick = false;
    // On the stick, which starts at 50, but outside the knob, which starts at 100, so the stick
    // itself must be in the list. The name is matched as a substring.
    for (GameObject* o : ui::raycastAll({60, 60})) joystick |= o->name().find("Joystick") != std::string::npos;
    EXPECT_TRUE(joystick);

    back->gameObject()->addComponent<GraphicRaycaster>()->setEnabled(false);
    names.clear();
    for (GameObject* o : ui::raycastAll({120, 120})) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Badge"})) << "a canvas whose raycaster is off catches nothing";
}

TEST_F(Events, DragStartedOnTheJoystickKeepsItsTouchWhileLeavingItAndTouchesAreIndependent) {
    Canvas* c = canvas();
    Image* panel = image(c->gameObject(), "Panel", {0, 0}, {800, 600});
    // The panel fills the canvas below the stick, so a drag that leaves the stick runs over it.
    // Its log being empty at the end shows that the drag did not change hands.
    auto* panelProbe = panel->gameObject()->addComponent<Probe>();
    Image* stick = image(c->gameObject(), "Joystick", {20, 20}, {200, 200});
    auto* probe = stick->gameObject()->addComponent<Probe>();
    image(stick->gameObject(), "Knob", {50, 50}, {100, 100});  // a child without hooks: the press bubbles up
    Image* fire = image(c->gameObject(), "Fire", {600, 100}, {100, 100});
    auto* fireProbe = fire->gameObject()->addComponent<Probe>();

    // The knob covers 70 to 170 on both axes, so this lands on the child and reaches the stick's
    // probe only by bubbling.
    Input::injectTouchDown(0, {120, 120});  // on the knob
    frame();
    ASSERT_EQ(probe->kinds(), "d");
    EXPECT_TRUE(ui::isPointerOverUI(0));

    Input::injectTouchMove(0, {400, 400});  // far off the stick
    Input::injectTouchDown(7, {650, 150});  // a second finger on the fire button
    frame();
    // Only finger 0 moves in this frame: the stick gets its second drag, while the fire button,
    // whose finger rests, gets none.
    Input::injectTouchMove(0, {500, 420});
    frame();
    EXPECT_EQ(probe->kinds(), "dgg");
    EXPECT_EQ(probe->log.back().pos, (Vec2{500, 420}));
    EXPECT_TRUE(ui::isPointerOverUI(0)) << "a touch dragging an element counts as over the UI";
    EXPECT_EQ(fireProbe->kinds(), "d");
    EXPECT_EQ(fireProbe->log[0].id, 7);

    // Both fingers lift within one frame, and each release goes to the element where its own press
    // began, even though finger 0 is far off the stick by now.
    Input::injectTouchUp(7, {650, 150});
    Input::injectTouchUp(0, {500, 420});
    frame();
    EXPECT_EQ(probe->kinds(), "dggu");
    for (auto& e : probe->log) EXPECT_EQ(e.id, 0);
    EXPECT_EQ(fireProbe->kinds(), "du");
    EXPECT_TRUE(panelProbe->log.empty()) << "the element under the finger gets nothing of a drag it did not start";
    frame();
    EXPECT_FALSE(ui::isPointerOverUI(0));
}

TEST_F(Events, ButtonClickCallsItsBindingOnlyWhenReleasedOnItAndInteractable) {
    Canvas* c = canvas();
    GameObject* target = world.createObject("receiver");
    auto* rec = target->addComponent<Receiver>();
    Image* img = image(c->gameObject(), "Button", {100, 100}, {200, 80});
    auto* button = img->gameObject()->addComponent<Button>();

    // Bound as a scene would: one call to the component, one to the object.
    OneObjectResolver resolver(target);
    std::string err;
    Value list = Value::Array{
        Value::Object{{"target", Value::Object{{"ref", "receiver"}, {"component", "Receiver"}}},
                      {"method", "Addscore"},
                      {"arg", 3}},
        Value::Object{{"target", Value::Object{{"ref", "receiver"}}}, {"method", "Setlevel"}, {"arg", 2.5}},
    };
    // Set through the field operations, so the data form is tested along with the click. The entry
    // without "component" binds to the object itself, and Setlevel still has to reach the Receiver
    // on it.
    ASSERT_TRUE(detail::FieldOps<std::vector<UIBinding>>::set(button->onClick, list, resolver, err)) << err;
    Value bad = Value::Array{Value::Object{{"target", Value::Object{{"ref", "receiver"}}}}};
    // The bad list is parsed into a vector of its own, which leaves the button's working bindings
    // as they are.
    std::vector<UIBinding> unused;
    EXPECT_FALSE(detail::FieldOps<std::vector<UIBinding>>::set(unused, bad, resolver, err))
        << "a binding needs a method";

    struct Case {
        const char* what;
        Vec2 up;
        bool interactable;
        // Also tells whether a click is expected: 3 means both bindings ran, so level must be 2.5;
        // 0 means neither did, so level stays at -1.
        int score;
    };
    const Case cases[] = {
        {"released on it", {150, 120}, true, 3},
        {"released off it", {600, 500}, true, 0},
        {"not interactable", {150, 120}, false, 0},
    };
    for (const Case& k : cases) {
        rec->score = 0;
        rec->level = -1;
        button->setInteractable(k.interactable);
        // The press is at the button's centre in every case; only the release point and the
        // interactable flag vary.
        tap({200, 140}, k.up);
        EXPECT_EQ(rec->score, k.score) << k.what;
        EXPECT_FLOAT_EQ(rec->level, k.score ? 2.5f : -1.0f) << k.what;
    }
    // Relies on the table's last case having left the button not interactable, so a case added
    // after that one would change this check.
    EXPECT_EQ(img->tint(), button->disabledColor) << "a disabled button shows its disabled tint";

    button->setInteractable(true);
    rec->score = 0;
    EXPECT_TRUE(ui::click(button->gameObject()));
    // The helper injects touches and does not call the bindings itself, so the score can change
    // only once frames have run.
    frame();
    frame();
    EXPECT_EQ(rec->score, 3) << "the test helper taps through injected touches";

    LogCapture log;
    // A binding holds a component or, with that null, an object, followed by the method name and
    // its argument. The name is looked up only at the click, so a wrong one can be assigned here
    // without complaint.
    button->onClick = {UIBinding{rec, nullptr, "NoSuchMethod", Value()}};
    button->click();
    EXPECT_EQ(log.entries().size(), 1u) << "a wrong method name logs one line";
}

TEST_F(Events, WholeNumberSliderRoundsAndReportsChanges) {
    Canvas* c = canvas();
    GameObject* target = world.createObject("receiver");
    auto* rec = target->addComponent<Receiver>();
    GameObject* so = rect(c->gameObject(), "Slider", {100, 100}, {200, 20});
    so->setActive(false);  // a scene sets fields before the object comes alive, in any order
    auto* slider = so->addComponent<Slider>();
    // The value comes before its range, so it must not be cut to whatever maximum holds at this
    // moment. Once the object is active, 8 out of 10 puts the handle's anchor at 0.8.
    slider->setValueWithoutNotify(8);
    slider->setMaxValue(10);
    slider->setWholeNumbers(true);
    GameObject* area = rect(so, "Handle Slide Area", {0, 0}, {200, 20});
    GameObject* handle = world.createObject("Handle", &area->transform());
    slider->handleRect = handle->addComponent<RectTransform>();
    // The image gives the press further down something to land on.
    area->addComponent<Image>();
    // The argument is left empty, so Setlevel receives the slider's new value instead of a fixed
    // one.
    slider->onValueChanged = {UIBinding{rec, nullptr, "Setlevel", Value()}};
    so->setActive(true);
    EXPECT_FLOAT_EQ(slider->value(), 8) << "the value set before the range survives";
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.8f);

    slider->setValue(6.4f);
    EXPECT_FLOAT_EQ(slider->value(), 6);
    EXPECT_FLOAT_EQ(rec->level, 6) << "handlers get the value";
    rec->calls = 0;
    // 5.6 rounds to 6, which the slider already holds, so no handler runs. The 42 below is cut to
    // the maximum.
    slider->setValue(5.6f);
    EXPECT_EQ(rec->calls, 0) << "rounding to the same value is no change";
    slider->setValue(42);
    EXPECT_FLOAT_EQ(slider->value(), 10);

    // Pressing at 26% of the track and dragging to 71% (past its end is clamped).
    Input::injectTouchDown(0, {152, 110});
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 3);
    Input::injectTouchMove(0, {242, 400});
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_FLOAT_EQ(rec->level, 7);
    Input::injectTouchMove(0, {900, 110});
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 10);
    Input::injectTouchUp(0, {900, 110});
    frame();
}

TEST_F(Events, ScrollingAListUnderAButtonReleasesThePressWithoutAClick) {
    Canvas* c = canvas();
    GameObject* target = world.createObject("receiver");
    auto* rec = target->addComponent<Receiver>();
    GameObject* view = rect(c->gameObject(), "View", {100, 100}, {200, 200});
    view->addComponent<Image>();
    view->addComponent<RectMask2D>();
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->horizontal = false;
    // Without inertia the content stays where the finger left it, so the item's final place can be
    // checked exactly.
    scroll->inertia = false;
    GameObject* content = rect(view, "Content", {0, -400}, {200, 600});  // bottom at -400: top edge at the view's top
    scroll->content = content->getComponent<RectTransform>();
    // The content's bottom is at screen y 100 - 400 = -300, so the item covers 200 to 300, the
    // upper half of the view, and the press at y 250 hits its middle.
    Image* item = image(content, "Item", {0, 500}, {200, 100});
    auto* button = item->gameObject()->addComponent<Button>();
    button->onClick = {UIBinding{rec, nullptr, "Addscore", Value(1)}};
    frame();

    Input::injectTouchDown(0, {200, 250});
    frame();
    EXPECT_TRUE(button->pressed());
    // The first step only starts the drag. The content follows from 256 to 300, so the item rises
    // by 44 and not by the finger's full 50.
    for (float y : {256.f, 270.f, 300.f}) {
        Input::injectTouchMove(0, {200, y});
        frame();
    }
    EXPECT_FALSE(button->pressed()) << "the list took the drag";
    EXPECT_GT(scroll->content->anchoredPosition().y, -400.f);
    Input::injectTouchUp(0, {200, 300});
    frame();
    EXPECT_EQ(rec->score, 0);

    // The item now reaches above the view (screen 244..344): the part outside the mask catches nothing.
    EXPECT_EQ(item->rectTransform()->screenRect().yMax(), 344.f);
    // The view ends at y 300. A point at 330 is on the item but outside the mask, one at 290 is
    // inside both.
    EXPECT_TRUE(ui::raycastAll({200, 330}).empty());
    EXPECT_EQ(ui::raycastAll({200, 290}).front(), item->gameObject());
}

TEST_F(Events, CopiedButtonsCallTheCopiedTarget) {
    // A page template whose button is bound to a receiver inside the same template.
    Canvas* c = canvas();
    GameObject* page = rect(c->gameObject(), "Page", {0, 0}, {800, 600});
    auto* rec = page->addComponent<Receiver>();
    Image* img = image(page, "Ok", {100, 100}, {100, 100});
    auto* button = img->gameObject()->addComponent<Button>();
    // One binding holds the component, the other the page object. Both point into the template, so
    // copying has to redirect both kinds: score 1 and level 4 must arrive at the copy's receiver.
    button->onClick = {UIBinding{rec, nullptr, "Addscore", Value(1)}, UIBinding{nullptr, page, "Setlevel", Value(4)}};

    GameObject* copy = world.instantiate(page, &c->gameObject()->transform());
    auto* copyRec = copy->getComponent<Receiver>();
    auto* copyButton = copy->transform().find("Ok")->gameObject()->getComponent<Button>();
    ASSERT_NE(copyRec, rec);
    copyButton->click();
    EXPECT_EQ(copyRec->score, 1);
    EXPECT_FLOAT_EQ(copyRec->level, 4);
    EXPECT_EQ(rec->calls, 0) << "the template's receiver is left alone";
}

TEST_F(Events, ListSpringsBackAfterOverscrollAndItsScrollbarFollows) {
    Canvas* c = canvas();
    GameObject* view = rect(c->gameObject(), "View", {100, 100}, {200, 200});
    view->addComponent<Image>();
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject* content = rect(view, "Content", {0, -400}, {200, 600});
    scroll->content = content->getComponent<RectTransform>();
    GameObject* barObj = rect(c->gameObject(), "Bar", {300, 100}, {20, 200});
    auto* bar = barObj->addComponent<Scrollbar>();
    GameObject* area = rect(barObj, "Sliding Area", {0, 0}, {20, 200});
    area->addComponent<Image>();
    GameObject* handle = world.createObject("Handle", &area->transform());
    bar->handleRect = handle->addComponent<RectTransform>();
    scroll->verticalScrollbar = bar;
    frame();
    // The bar's size is the share of the list in sight, 200 of 600. Its value runs from 1 at the
    // top end to 0 at the bottom.
    EXPECT_NEAR(bar->size(), 200.f / 600.f, 1e-4f);
    EXPECT_NEAR(bar->value(), 1, 1e-4f) << "the top end is shown";

    // Pull the list down past its top: it follows with resistance, then springs back.
    Input::injectTouchDown(0, {200, 200});
    frame();
    Input::injectTouchMove(0, {200, 120});
    frame();
    float pulled = scroll->content->anchoredPosition().y;
    EXPECT_LT(pulled, -400.f);
    EXPECT_GT(pulled, -480.f) << "rubber-banded, so less than the finger's 80";
    Input::injectTouchUp(0, {200, 120});
    frame();
    // The content returns over many frames, so the check waits for 120 of them and allows half a
    // unit.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(scroll->content->anchoredPosition().y, -400.f, 0.5f);

    // Dragging the bar's handle to the bottom scrolls to the bottom end.
    Input::injectTouchDown(0, {310, 250});
    frame();
    Input::injectTouchMove(0, {310, 50});
    frame();
    Input::injectTouchUp(0, {310, 50});
    frame();
    EXPECT_NEAR(bar->value(), 0, 1e-4f);
    EXPECT_NEAR(scroll->content->anchoredPosition().y, 0.f, 0.5f) << "content bottom meets the view's bottom";
}

// A second world (a test, a tool) has its own event system: its handle does not
// take the first world's place, nor leave it empty once that world is gone.
TEST_F(Events, EachWorldKeepsItsOwnEventSystemHandle) {
    // Made before the second world, so that there is a handle the second one could wrongly
    // replace.
    auto* mine = world.createObject("EventSystem")->addComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), mine);
    {
        World other;  // the current world while it lives
        EngineConfig cfg;
        cfg.headless = true;
        modules::install(other, cfg);
        auto* theirs = other.createObject("EventSystem")->addComponent<EventSystem>();
        EXPECT_EQ(EventSystem::current(), theirs);
    }
    // By now `other` and its event system have been destroyed at the closing brace, so the handle
    // must have come back to the first world's and not stayed null.
    EXPECT_EQ(EventSystem::current(), mine);
}
