/*
 * Puts together the game's start-up: it registers the component classes and readies a world to run
 * them. setUpWorld is the entry point; it runs the engine's class list, then the game's, and
 * installs the engine systems into the world last, so no system goes in before both lists are
 * complete. The developer-key switch is separate from that path: it is one flag for the whole
 * process, held here and reached through its getter and setter.
 */
#include "game/GameClasses.h"

#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "enemies/EnemyClasses.h"
#include "enemies/Poolmanager.h"
#include "enemies/Practicetarget.h"
#include "game/Damagezone.h"
#include "game/ProceduralTerrain.h"
#include "game/ShapeMeshes.h"
#include "game/Surface.h"
#include "menus/Buttonanim.h"
#include "menus/Daynightlevel.h"
#include "menus/Daynightmodeselection.h"
#include "menus/Menubackkey.h"
#include "menus/Menupage.h"
#include "menus/Menupanel.h"
#include "menus/Missionselectionpage.h"
#include "menus/Modeselectionpage.h"
#include "menus/Padmenu.h"
#include "menus/Settingspage.h"
#include "menus/Upgradepage.h"
#include "mission/Accessiblehud.h"
#include "mission/Canvashandler.h"
#include "mission/Captions.h"
#include "mission/Checkslidervalue.h"
#include "mission/DestroyAfter.h"
#include "mission/Disableit.h"
#include "mission/Enableobjectnow.h"
#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/Loadinganim.h"
#include "mission/Setplayerposition.h"
#include "mission/Tutorial.h"
#include "mission/UIcontrol.h"
#include "platform/Modules.h"
#include "platform/core/Registry.h"
#include "player/CameraController.h"
#include "player/CameraControllesAssaults.h"
#include "player/CameraRenderingScript.h"
#include "player/Camrotate.h"
#include "player/Finalbullet.h"
#include "player/GenericShooter_Assault.h"
#include "player/RayCastFire_Assault.h"
#include "player/Virtualjoystick.h"
#include "player/ZoomScript.h"
#include "player/genericShooter.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/shell.h"
#include "player/weaponSway.h"
#include "services/AD_Wrapper.h"
#include "services/AdManager.h"
#include "services/CoinsClaimPopHandler.h"
#include "services/Dailyrewardscript.h"
#include "services/ExitPopHandler.h"
#include "services/FBLikeNewHandler.h"
#include "services/IAPCallbacksHandler.h"
#include "services/Internaladvertisement.h"
#include "services/InterstitialController.h"
#include "services/MenuAdPageHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/PhpEventHandler.h"
#include "services/RatePopHandler.h"
#include "services/SharePopHandler.h"
#include "services/SocialBtnsController.h"
#include "services/Watchvideoupgradescript.h"
#include "services/WebViewController.h"
#include "services/WelcomePageHandler.h"
#include "services/XMLLoadHandler.h"

namespace rl::game {

// A new component needs its header included above and a line here, or a line in a group function
// such as registerEnemyClasses. Field and method names are not given here; they come from the
// class's own bind. The first call is not for a component: it sets up the "shape:" mesh paths that
// scene files can name.
void registerClasses() {
    // Each game class is added here as it is written.
    registerShapeMeshes();
    rl::registerClass<ProceduralTerrain>();
    rl::registerClass<Damagezone>();
    rl::registerClass<Surface>();
    rl::registerClass<Menupanel>();
    rl::registerClass<Menupage>();
    rl::registerClass<Missionselectionpage>();
    rl::registerClass<Modeselectionpage>();
    rl::registerClass<Daynightmodeselection>();
    rl::registerClass<Upgradepage>();
    rl::registerClass<Settingspage>();
    rl::registerClass<Buttonanim>();
    // This class, ImageFillController and FTIE01_DeadTime have no include of their own name above.
    // They arrive through other headers in the list, so removing an include that looks unused can
    // break these lines.
    rl::registerClass<UIButtonClickAnimation>();
    rl::registerClass<Menubackkey>();
    rl::registerClass<Padmenu>();
    rl::registerClass<Daynightlevel>();
    rl::registerClass<UIcontrol>();
    rl::registerClass<GameVar>();
    rl::registerClass<Levelshandler>();
    rl::registerClass<Setplayerposition>();
    rl::registerClass<Disableit>();
    rl::registerClass<DestroyAfter>();
    rl::registerClass<Enableobjectnow>();
    rl::registerClass<Loadinganim>();
    rl::registerClass<Checkslidervalue>();
    rl::registerClass<Canvashandler>();
    rl::registerClass<Captions>();
    rl::registerClass<Accessiblehud>();
    rl::registerClass<AD_Wrapper>();
    rl::registerClass<ImageFillController>();
    rl::registerClass<AdManager>();
    rl::registerClass<MenuAdPageHandler>();
    rl::registerClass<RatePopHandler>();
    rl::registerClass<SharePopHandler>();
    rl::registerClass<WelcomePageHandler>();
    rl::registerClass<ExitPopHandler>();
    rl::registerClass<XMLLoadHandler>();
    rl::registerClass<IAPCallbacksHandler>();
    rl::registerClass<CoinsClaimPopHandler>();
    rl::registerClass<Dailyrewardscript>();
    rl::registerClass<Watchvideoupgradescript>();
    rl::registerClass<Internaladvertisement>();
    rl::registerClass<PhpEventHandler>();
    rl::registerClass<FBLikeNewHandler>();
    rl::registerClass<SocialBtnsController>();
    rl::registerClass<MoreGamesHandler>();
    rl::registerClass<InterstitialController>();
    rl::registerClass<WebViewController>();
    // Declared outside rl::game, yet it needs no prefix: lookup goes from rl::game to rl and then
    // to the global scope. A class of the same name added to either inner namespace would be
    // picked here instead.
    rl::registerClass<playercontroller>();
    rl::registerClass<Virtualjoystick>();
    rl::registerClass<CameraControllesAssaults>();
    rl::registerClass<CameraController>();
    rl::registerClass<ZoomScript>();
    rl::registerClass<Camrotate>();
    rl::registerClass<CameraRenderingScript>();
    rl::registerClass<Poolmanager>();
    rl::registerClass<Brainhealth>();
    rl::registerClass<Brainhitbox>();
    rl::registerClass<Braincore>();
    rl::registerClass<Practicetarget>();
    // Stands for a whole group. Parts of a soldier such as Brainsight and Enemygrenade have no
    // line of their own in this list.
    registerEnemyClasses();
    rl::registerClass<raycastfire>();
    rl::registerClass<Finalbullet>();
    rl::registerClass<FTIE01_DeadTime>();
    rl::registerClass<genericShooter>();
    rl::registerClass<GenericShooter_Assault>();
    rl::registerClass<RayCastFire_Assault>();
    rl::registerClass<Tutorial>();
    rl::registerClass<weaponSway>();
    rl::registerClass<shell>();
}

namespace {
// Belongs to the process, not to a world: setUpWorld leaves it alone, so a value set before or
// between worlds carries over. It is a plain bool with no locking, so set and read it on one
// thread.
bool g_developerKeys = false;
}  // namespace

bool developerKeys() { return g_developerKeys; }
void setDeveloperKeys(bool on) { g_developerKeys = on; }

// Nothing here remembers an earlier call, so a process that sets up two worlds runs both class
// lists twice.
void setUpWorld(World& world, const EngineConfig& config) {
    modules::registerClasses();
    // Unqualified, so this is the game's own list above and not the engine function of the same
    // name called just before.
    registerClasses();
    // The only step that touches `world` or `config`; the class lists take neither.
    modules::install(world, config);
}

}  // namespace rl::game
