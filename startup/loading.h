// The "Loading" scene: the start of every run. It creates the kept connection watchdog, initialises
// the back end, stops at the maintenance or update panel when the server asks, signs the player in
// (game services, then the back end's token login), leads a player without a usable account through
// the account pages, copies the player's server rows into the local records, imports the balance
// charts that changed or whose records are unusable, and loads the next scene once the bar stands at
// 100 and every step has reported.
//
// Objects of the scene (built in code, startup/loading_scene.cpp): "Canvas" with the bar "LoadingBar",
// "Percent", "Status", the panels "serverMaintainance" and "updateVersion" (button "updateNope"), the
// account screen "blackOut"; the object "Loading" carries FrontInfo, LoadingSv, LoddingSlider and
// ChartRoad. Kept objects: "InternetCheck" (InternetChecker), "Languge".
//
// Every completion handler holds a weak handle to its component: a reply that comes after the scene was
// left finds nothing and is dropped. Login replies and tokens are never logged, only their status.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/world.h"
#include "match/connection_watchdog.h"
#include "records/records.h"
#include "services/backend/reply.h"
#include "startup/account_ops.h"
#include "startup/chart_import.h"
#include "startup/loading_bar.h"
#include "startup/row_copy.h"
#include "ui/warning.h"

namespace startup {

inline constexpr const char* kLoadingBoards = "Load/Warning/Loading/";

class LoadingSv;
class LoddingSlider;
class ChartRoad;
class BlackOut;

// The local records while "Loading" is open: "gameData" and "ChartData" as loaded at creation, the
// language settled. Writers change `game` / `chart` and save once.
class LoadingSv : public eng::Component {
  public:
    Vaultmere::GameSd game;
    Vaultmere::ChartSd chart;
    std::string language;

    void created() override;
    bool saveGame();
    bool saveChart();
};

// The bar: shows the loading budget, its percentage and status text; loads the next scene when complete.
class LoddingSlider : public eng::Component {
  public:
    LoadingBar bar;
    std::string nextScene = "Lobby";
    eng::ObjectRef loadingBar, loadingPercent, LoadingText;
    bool left = false;

    void report(LoadStep s);
    void update() override;

  private:
    void show();
    void goToLobby();
    LoadStatus shown_ = LoadStatus::ReceivingUser;
    bool first_ = true;
};

// The chart steps, one after the other as each reports: shop, castle, then both toy charts together.
// A chart that is not needed reports at once; a downloaded one is imported and reports. A failed download
// or a faulty chart keeps the old records and goes on when they are usable, and otherwise shows the
// warning frame with a retry (the game cannot go on without them).
class ChartRoad : public eng::Component {
  public:
    void start(const ChartPlan& plan, const ServerChartIds& ids, const RecordHealth& health);
    bool running() const { return step_ >= 0; }

  private:
    void runStep();
    void failed(ChartKind kind, const std::string& why);
    void imported(ChartKind kind, const std::string& error);
    ChartPlan plan_;
    ServerChartIds ids_;
    RecordHealth health_;
    int step_ = -1; // 0 shop, 1 castle, 2 toys, 3 done
    nlohmann::json dynamicRows_, staticRows_;
    int toyReplies_ = 0;
    bool toyFailed_ = false;
};

// The start-up sequence.
class FrontInfo : public eng::Component {
  public:
    std::string FeToken;
    bool logging = false;
    bool getUserInfo = false;
    bool bPaused = false;
    bool UpdatePause = false;
    nlohmann::json userInfoData;
    eng::ObjectRef blackOut, serverMaintainance, updateVersion, updateNope, warning;

    void created() override;
    void update() override;
    void paused(bool isPaused) override;

    void AutoLogin();
    void getUserData();
    void goToUpdateButton();
    void updateNopeButton();
    TT_OPS(FrontInfo, eng::Component, TT_OP(AutoLogin), TT_OP(getUserData), TT_OP(goToUpdateButton),
           TT_OP(updateNopeButton))

    // The store page the update button opens.
    static constexpr const char* kStorePage = "https://toytactics.invalid/update";
    static constexpr float kVersion = 0.6f;

  private:
    void initialise();
    void HandleBackendCallback(const backend::Reply& r);
    void ServicesLogin();
    void memberCheck();
    void onLogin(const backend::Reply& r);
    void showAccount(const std::string& page = {});
    void copyRows();
    void warn(const std::string& board, std::function<void()> retry = {});
    void CheckError(const backend::Reply& r);
    LoadingSv& sv();
    LoddingSlider& slider();
};

// The account screen: a game-services or ID/password sign-up or login, the nickname page and the e-mail
// page, then the new account's five rows and its starter record; it hands the sign-in back to FrontInfo.
// The recovery pages mail a forgotten ID, or a one-time code with which the code page sets a new
// password; their answers read the same whether or not an account matched, so they tell nobody which
// addresses or IDs are signed up.
// Its pages are the children "LogIn" and "SignIn" ("firstButton", "nickName", "DtSignEmail", "findId",
// "findPassword", "resetCode").
class BlackOut : public eng::Component {
  public:
    std::string CsuStatue;
    backend::Reply broToken;
    std::string nick;
    int inserted = 0;
    std::string NuserInfoIndate, NuserTicketIndate, NtoyIndate, NtoyCastleIndate, NuserWindowIndate;

    void update() override;
    void ServicesSignUp() { ServicesLogin(true); }
    void ServicesLogIn() { ServicesLogin(false); }
    void ServicesLogin(bool signUp);
    void CreateNickname();
    void SubMitEmail();
    // The ID/password page, for a sign-up or a login, and its OK button.
    void CustomSignUpPage() { customPage(true); }
    void CustomLogInPage() { customPage(false); }
    void CustomSubmit();
    bool customSignUp = false;
    // The recovery pages: open them, send the ID mail or the reset code, set the new password with the
    // code; Back returns to the first page. SetFholder hides the "mail sent" lines.
    void FindIdPage() { showPage("findId"); }
    void FindPasswordPage() { showPage("findPassword"); }
    void FindId();
    void FindPassword();
    void ConfirmReset();
    void afterReset(const backend::Reply& r); // the reply of ConfirmReset
    void BackToFirst();
    void SetFholder();
    // How long a "mail sent" line stays.
    static constexpr float kSentLineSeconds = 4;
    // Shows the screen on a page: "" the first page, else one of the "SignIn" pages.
    void showPage(const std::string& page);
    TT_OPS(BlackOut, eng::Component, TT_OP(ServicesSignUp), TT_OP(ServicesLogIn), TT_OP(CreateNickname),
           TT_OP(SubMitEmail), TT_OP(CustomSignUpPage), TT_OP(CustomLogInPage), TT_OP(CustomSubmit),
           TT_OP(FindIdPage), TT_OP(FindPasswordPage), TT_OP(FindId), TT_OP(FindPassword),
           TT_OP(ConfirmReset), TT_OP(BackToFirst), TT_OP(SetFholder))

  private:
    void authorise(bool signUp);
    void customPage(bool signUp);
    void InsertNewUser();
    void insertRows();
    void insertFailed(const std::string& why);
    void finishAccount();
    void warn(const std::string& board);
    eng::Object* page(const char* path) const;
    bool inserting_ = false;
    std::string inFlight_;                // a login or sign-up under way
    std::string resetId_;                 // the ID whose reset code the code page is for
    bool recovering_ = false;             // a recovery request under way
    std::array<std::string, 8> deckTags_; // the starter deck's grade words, from the toy chart
};

// The local player record belongs to one gamer id: when `gamerId` (the signed-in account's) differs from
// the record's, the record starts over (deck, dates, pending time chips, flags; the language stays) and
// true is returned. A record with no gamer id yet, or the same one, is kept.
bool adoptRecord(LoadingSv& s, const std::string& gamerId);
// A nickname's length as the service counts it (UTF-16 units).
int utf16Length(std::string_view utf8);
// A plain check of an e-mail address: one "@", a local part, a dotted domain with a last label of 2 to
// 24 letters, digits or hyphens, no spaces.
bool plausibleEmail(std::string_view address);

// What the last visit of "Loading" ended with: the bar's value in the frame it asked for the next scene
// (-1 while none was asked for) and how many times that happened in this World.
struct LoadingExit {
    float barValue = -1;
    int count = 0;
};
const LoadingExit& lastLoadingExit(eng::World& world);

struct LoadingSettings {
    std::string nextScene = "Lobby";
};
// Registers the scene "Loading", the start-up's warning boards and, with them, the warning frame and the
// connection watchdog the whole game shares (ui/warning.h, match/connection_watchdog.h).
void registerStartup(eng::World& world, LoadingSettings settings = {});

} // namespace startup
