/*
 * Runs the start-up scene from the first record load to the change to the next scene, with account
 * creation and recovery as a side road. LoadingSv holds the game and chart records, FrontInfo goes
 * through back-end checks, login and the copying of the player's rows, ChartRoad imports the
 * charts one after another, and LoddingSlider turns reported steps into the bar and leaves when it
 * is complete. When an account is missing or unfinished, BlackOut takes over and later calls
 * FrontInfo::AutoLogin() again. Several replies only set a flag or status that the next update()
 * acts on.
 */
#include "startup/loading.h"

#include <algorithm>
#include <cstdlib>

#include "engine/utf8.h"
#include "match/lobby_deck.h"
#include "records/captions.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/sound.h"
#include "services/backend/tables.h"
#include "services/backend/world_client.h"
#include "startup/email_address.h"
#include "startup/game_services.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace startup {

using backend::Reply;
using Json = nlohmann::json;

namespace {

void setActive(const eng::ObjectRef& r, bool on) {
    if (auto* o = r.get()) o->setActive(on);
}

// Runs a completion only while its component lives (the scene was not left in between).
template <class C, class F> backend::Callback guard(C* self, F f) {
    // The component is handed to f as an argument, so a completion works on the live object and
    // needs no captured this. A reply for a component that is gone is dropped.
    return [ref = eng::Ref<C>(self), f](const Reply& r) {
        if (C* c = ref.get()) f(*c, r);
    };
}

// The deck slots' words, as the record's and the profile row's column names begin.
constexpr const char* kSlotWords[] = {"first", "second", "third",   "fourth",
                                      "fifth", "sixth",  "seventh", "eighth"};

// An empty result can mean that no row exists or that the call failed, so callers look at r.ok()
// as well before they choose between the e-mail page and a retry.
std::string firstRowId(const Reply& r) {
    auto rows = backend::replyRows(r);
    return rows.empty() ? std::string() : backend::columnText(rows.front(), "inDate");
}

} // namespace

// ------------------------------------------------------------------------------------------ records

void LoadingSv::created() {
    auto& saver = Vaultmere::Saver::of(world());
    saver.InitializeDefault();
    game = saver.Load<Vaultmere::GameSd>("gameData");
    chart = saver.Load<Vaultmere::ChartSd>("ChartData");
    // The record as loaded is compared at the end, so the file is written only when the language
    // or Tutorial really changed.
    const Vaultmere::GameSd loaded = game;
    if (!world().find(Vaultmere::kLangugeObject))
        if (eng::Object* l = world().instantiate(Vaultmere::kLangugeTemplate))
            l->setName(Vaultmere::kLangugeObject);
    // A language other than the two known ones is replaced by the device's: an empty value on a
    // Korean system becomes "Korean", on a system in another language "English". The choice goes
    // into the record, so later starts keep it.
    language = game.language;
    if (language != "Korean" && language != "English") {
        language = world().device().systemLanguage == "Korean" ? "Korean" : "English";
        game.language = language;
    }
    // The holder gets the language before refreshCaptions() runs, so the captions are redrawn in
    // the settled one.
    if (auto* holder = Vaultmere::findLanguge(world())) holder->language = language;
    // The scene's captions were shown before the language was settled.
    Vaultmere::refreshCaptions(world());
    game.Tutorial = true;
    if (!(game == loaded)) saveGame();
}

bool LoadingSv::saveGame() {
    return Vaultmere::Saver::of(world()).Save(game, "gameData");
}
bool LoadingSv::saveChart() {
    return Vaultmere::Saver::of(world()).Save(chart, "ChartData");
}

// ------------------------------------------------------------------------------------------ bar

void LoddingSlider::report(LoadStep s) {
    bar.report(s);
}

void LoddingSlider::update() {
    // goToLobby() sets this flag; without the test a further update() would find the bar still
    // complete and load the scene again.
    if (left) return;
    bar.step(world().deltaTime());
    show();
    if (bar.complete()) goToLobby();
}

void LoddingSlider::show() {
    if (auto* o = loadingBar.get()) {
        if (auto* s = o->getComponent<eng::Slider>()) s->setValueWithoutNotify(bar.value());
        // The slider takes the value out of 100, the fill image a fraction: 45 on the bar gives a
        // fill of 0.45.
        if (eng::Object* fill = o->findChild("Fill"))
            if (auto* img = fill->getComponent<eng::Image>()) img->setFill(bar.value() / 100);
    }
    if (auto* o = loadingPercent.get())
        if (auto* t = o->getComponent<eng::Text>()) t->text = std::to_string(bar.percent()) + "%";
    LoadStatus st = bar.status();
    // The caption is set only when the status changes. first_ lets the opening status through even
    // if it equals the value shown_ started with.
    if (st == shown_ && !first_) return;
    first_ = false;
    shown_ = st;
    // Indexed by the number of the LoadStatus value, so this list has to keep the order of that
    // enum.
    static constexpr const char* kKeys[] = {"loading.status.receivingUser", "loading.status.analyzingUser",
                                            "loading.status.receivingShop", "loading.status.receivingPuzzle",
                                            "loading.status.receivingToy",  "loading.status.toLobby"};
    if (auto* o = LoadingText.get()) Vaultmere::captionKey(*o, kKeys[static_cast<int>(st)]);
}

const LoadingExit& lastLoadingExit(eng::World& world) {
    return world.service<LoadingExit>();
}

void LoddingSlider::goToLobby() {
    left = true;
    // Stored as a World service rather than in this component, so lastLoadingExit() can still read
    // how the bar stood after the scene is left.
    auto& exit = world().service<LoadingExit>();
    exit.barValue = bar.value();
    ++exit.count;
    world().loadScene(nextScene);
    // Marks the run as started up: when this scene is loaded again, FrontInfo::created() sees
    // ItInIt and skips the whole sequence.
    if (auto* w = tt::findInternetChecker(world())) w->ItInIt = true;
    Vaultmere::playSceneChangeSound(world());
}

// ------------------------------------------------------------------------------------------ charts

void ChartRoad::start(const ChartPlan& plan, const ServerChartIds& ids, const RecordHealth& health) {
    plan_ = plan;
    ids_ = ids;
    health_ = health;
    step_ = 0;
    runStep();
}

// Works through the charts in the order of ChartKind: 0 shop, 1 castle, 2 toys. Charts the plan
// leaves out are reported and passed in the loop; at the first one needed the requests go out and
// the function returns. imported() or failed() calls it again, so one chart is finished before the
// next is asked for.
void ChartRoad::runStep() {
    auto* slider = object().getComponent<LoddingSlider>();
    auto& be = backend::client(world());
    while (step_ < 3) {
        const ChartKind kind = static_cast<ChartKind>(step_);
        if (!plan_.needs(kind)) {
            slider->report(kind == ChartKind::Shop     ? LoadStep::Shop
                           : kind == ChartKind::Castle ? LoadStep::Castle
                                                       : LoadStep::Toys);
            ++step_;
            continue;
        }
        // Shared by the shop and the castle, which need a single reply each. The id is read from
        // self at reply time, and a reply without "rows" becomes an empty array for the import to
        // judge.
        auto onChart = [kind](ChartRoad& self, const Reply& r) {
            if (!r.ok()) return self.failed(kind, "서버 공통 에러 발생: " + r.message);
            const Json rows = r.json.contains("rows") ? r.json["rows"] : Json::array();
            auto& saver = Vaultmere::Saver::of(self.world());
            if (kind == ChartKind::Shop) return self.imported(kind, importShop(saver, rows, self.ids_.shop));
            return self.imported(kind, importCastle(saver, rows, self.ids_.castle));
        };
        if (kind == ChartKind::Shop) {
            be.chartContents(ids_.shop, guard(this, onChart));
        } else if (kind == ChartKind::Castle) {
            be.chartContents(ids_.castle, guard(this, onChart));
        } else {
            // The count and the failure mark are reset on each pass, because a retry comes through
            // here again and would otherwise begin with the state of the last attempt.
            toyReplies_ = 0;
            toyFailed_ = false;
            auto onToy = [](bool dynamic) {
                return [dynamic](ChartRoad& self, const Reply& r) {
                    if (!r.ok()) {
                        self.toyFailed_ = true;
                        self.world().log().info("서버 공통 에러 발생: " + r.message);
                    } else {
                        (dynamic ? self.dynamicRows_ : self.staticRows_) =
                            r.json.contains("rows") ? r.json["rows"] : Json::array();
                    }
                    // The two toy charts may answer in either order. The first reply, good or bad,
                    // is only noted; the second finds the count at 2 and either fails the pair or
                    // imports it, as neither chart is applied without the other.
                    if (++self.toyReplies_ < 2) return;
                    if (self.toyFailed_) return self.failed(ChartKind::Toys, "a toy chart could not be read");
                    self.imported(ChartKind::Toys,
                                  importToys(Vaultmere::Saver::of(self.world()), self.dynamicRows_,
                                             self.staticRows_, self.ids_.toyDynamic, self.ids_.toyStatic));
                };
            };
            be.chartContents(ids_.toyDynamic, guard(this, onToy(true)));
            be.chartContents(ids_.toyStatic, guard(this, onToy(false)));
        }
        return;
    }
}

void ChartRoad::imported(ChartKind kind, const std::string& error) {
    if (!error.empty()) return failed(kind, error);
    auto* slider = object().getComponent<LoddingSlider>();
    // An empty error means that the records and the chart id are both saved; only then does the
    // bar get its step.
    slider->report(kind == ChartKind::Shop     ? LoadStep::Shop
                   : kind == ChartKind::Castle ? LoadStep::Castle
                                               : LoadStep::Toys);
    ++step_;
    runStep();
}

void ChartRoad::failed(ChartKind kind, const std::string& why) {
    world().log().info(why);
    // What happens next depends on the records at hand, as checkRecords() found them before the
    // first import. Usable ones let the start go on without the new chart; otherwise only a retry
    // leads further.
    if (health_.usable(kind)) {
        // A later start: the records of the last import stand; the chart is asked for again next start.
        world().log().info("the chart could not be imported; the records of the last import are kept");
        // Taking the chart out of the plan, rather than raising step_, sends runStep() through its
        // skip branch, so the bar still gets this step reported.
        plan_ = [&] {
            ChartPlan p = plan_;
            (kind == ChartKind::Shop ? p.shop : kind == ChartKind::Castle ? p.castle : p.toys) = false;
            return p;
        }();
        return runStep();
    }
    // step_ is unchanged, so the retry asks for the same chart and leaves finished ones alone.
    ui::showWarning(world(), std::string(kLoadingBoards) + "chartFailed", "Canvas",
                    [ref = eng::Ref<ChartRoad>(this)] {
                        if (ChartRoad* self = ref.get()) self->runStep();
                    });
}

// ------------------------------------------------------------------------------------------ sequence

LoadingSv& FrontInfo::sv() {
    // Dereferenced without a test: LoadingSv and LoddingSlider have to sit on the same object as
    // FrontInfo.
    return *object().getComponent<LoadingSv>();
}
LoddingSlider& FrontInfo::slider() {
    return *object().getComponent<LoddingSlider>();
}

void FrontInfo::created() {
    // The checker is looked up by name and made only if absent, so an existing one keeps its
    // ItInIt and LogOut marks.
    if (!world().find(tt::kInternetCheckObject))
        if (eng::Object* o = world().instantiate(tt::kInternetCheckTemplate)) {
            o->setName(tt::kInternetCheckObject);
            o->setActive(true);
        }
    if (auto* w = tt::findInternetChecker(world()); w && w->ItInIt) {
        // A return in the same run: everything was done once; the bar runs straight to the next scene.
        slider().bar.reportAll();
        return;
    }
    initialise();
}

void FrontInfo::initialise() {
    backend::client(world()).initialize(
        guard(this, [](FrontInfo& f, const Reply& r) { f.HandleBackendCallback(r); }));
    // Counted when the request is out, not when it is answered; the reply itself reports no step.
    slider().report(LoadStep::Init);
}

// Checks in turn that the back end is ready, that the server is not under maintenance and that the
// version is recent enough, and starts the sign-in when none of these stops it. A version query
// that fails does not hold up the start.
void FrontInfo::HandleBackendCallback(const Reply& r) {
    auto& be = backend::client(world());
    if (!be.isInitialized()) {
        world().log().info("back-end initialisation failed: " + r.status);
        return warn("signInFailed", [this] { initialise(); });
    }
    Reply status = be.serverStatus();
    if (backend::columnText(status.json, "serverStatus") == "2") {
        setActive(serverMaintainance, true);
        return;
    }
    Reply version = be.latestVersion();
    if (version.ok()) {
        // strtof() gives 0 for text that is no number, so an unreadable version is compared as
        // version 0.
        const float v = std::strtof(backend::columnText(version.json, "version").c_str(), nullptr);
        if (v > kVersion) {
            // While this is set, the next resume quits the game in paused(); updateNopeButton()
            // clears it.
            UpdatePause = true;
            setActive(updateVersion, true);
            const std::string type = backend::columnText(version.json, "type");
            // Type "1" shows the updateNope object and "2" hides it; other types leave it as the
            // scene has it.
            if (type == "1") setActive(updateNope, true);
            if (type == "2") setActive(updateNope, false);
            return;
        }
    }
    ServicesLogin();
}

// Gets the identity token, by a sign-in if necessary. A refused sign-in does not end the start:
// the token text becomes "null", the member check is skipped and AutoLogin() follows, which does
// not use FeToken.
void FrontInfo::ServicesLogin() {
    GameServices& gs = gameServices(world());
    if (gs.signedIn()) {
        // Signed in already (a log-out or a reload in this run): take the token and go on.
        FeToken = gs.identityToken();
        return memberCheck();
    }
    gs.signIn([ref = eng::Ref<FrontInfo>(this)](bool ok) {
        FrontInfo* f = ref.get();
        if (!f) return;
        if (!ok) {
            f->FeToken = "null";
            return f->AutoLogin();
        }
        f->FeToken = gameServices(f->world()).identityToken();
        f->memberCheck();
    });
}

void FrontInfo::memberCheck() {
    backend::client(world()).checkFederationMember(
        backend::FederationIdentity{FeToken, gameServices(world()).identitySecret()},
        backend::FederationKind::GameServices, guard(this, [](FrontInfo& f, const Reply& r) {
            // "204" (not a member yet) and "200" both go on to the token login; so does any other answer,
            // rather than leaving the player at a bar that never moves.
            f.world().log().info("game-services member check: " + r.status);
            f.AutoLogin();
        }));
}

void FrontInfo::AutoLogin() {
    // Also the way back from BlackOut, which calls this after storing tokens and after finishing a
    // new account.
    backend::client(world()).tokenLogin(guard(this, [](FrontInfo& f, const Reply& r) { f.onLogin(r); }));
}

void FrontInfo::onLogin(const Reply& r) {
    world().log().info("token login: " + r.statusLine());
    auto* watchdog = tt::findInternetChecker(world());
    // The log-out mark concerns the first token login after it only.
    const bool afterLogOut = watchdog && std::exchange(watchdog->LogOut, false);
    // Errors are told apart by name before r.ok() is asked. These two lead straight to the account
    // page; BadUnauthorizedException also shows a board, unless the player had just logged out;
    // BadPlayer shows its board and goes no further. What remains is answered with a retry of the
    // login.
    if (r.error == "GoneResourceException" || r.error == "UndefinedUnauthorizedException")
        return showAccount();
    if (r.error == "BadUnauthorizedException") {
        if (!afterLogOut) warn("anotherDivice");
        return showAccount();
    }
    if (r.error == "BadPlayer") return warn("blockedUser");
    if (!r.ok()) return warn("signInFailed", [this] { AutoLogin(); });
    // The rest is done by update(), which clears the flag and goes on to the player's data.
    logging = true;
}

void FrontInfo::showAccount(const std::string& page) {
    if (auto* o = blackOut.get())
        if (auto* b = o->getComponent<BlackOut>()) b->showPage(page);
}

// Makes sure the local record belongs to the account that signed in, and returns true only when it
// was replaced. With "A" in the record and "B" from the server it starts over; with "A" on both
// sides, or either id empty, it stays. Only memory changes, so the caller has to save.
bool adoptRecord(LoadingSv& s, const std::string& gamerId) {
    if (gamerId.empty() || s.game.gamerIndate.empty() || s.game.gamerIndate == gamerId) return false;
    s.world().log().info("the local record belonged to another account: it starts over");
    Vaultmere::GameSd fresh;
    // The language is the device's choice, not the account's.
    fresh.language = s.game.language;
    s.game = fresh;
    return true;
}

void FrontInfo::update() {
    if (logging) {
        logging = false;
        Reply me = backend::client(world()).userInfo();
        const Json row = me.ok() ? me.json.value("row", Json::object()) : Json::object();
        // This comes before the nickname test: a record that starts over has lost its userName,
        // and the nickname of the account now signed in is then taken from the server row.
        if (adoptRecord(sv(), backend::columnText(row, "inDate"))) sv().saveGame();
        Vaultmere::GameSd& g = sv().game;
        if (g.userName.empty()) {
            // A record without a nickname (a new device, a lost file): the account may have one already.
            const std::string nick = backend::columnText(row, "nickname");
            if (nick.empty()) return showAccount("nickName");
            g.userName = nick;
        }
        // Missing row ids are read from the server; rows that do not exist lead to the e-mail page.
        getUserData();
    }
    if (getUserInfo) {
        // Cleared before the work, so a retry that fetches the rows again can raise it anew.
        getUserInfo = false;
        copyRows();
    }
}

// Works in two passes. The first asks each of the four tables for the player's row and notes its
// id; the second reads those rows and the current chart ids in one transaction. A failed call
// offers a retry from the top.
void FrontInfo::getUserData() {
    auto& be = backend::client(world());
    Vaultmere::GameSd& g = sv().game;
    const Vaultmere::GameSd before = g;
    // This array and tables run in parallel: entry i of one belongs to entry i of the other, so a
    // new table needs an entry in both and a higher limit in the two loops.
    std::string* ids[] = {&g.userInfoIndate, &g.userTicketIndate, &g.toyIndate, &g.toyCastleIndate};
    const std::string_view tables[] = {backend::kUserInfo, backend::kUserTicket, backend::kToy,
                                       backend::kToyCastle};
    for (int i = 0; i < 4; ++i) {
        Reply r = be.readOwnRows(std::string(tables[i]));
        if (!r.ok()) {
            CheckError(r);
            return warn("readFailed", [this] { getUserData(); });
        }
        std::string id = firstRowId(r);
        // No row: the account was never finished; the e-mail page creates its rows.
        if (id.empty()) return showAccount("DtSignEmail");
        *ids[i] = id;
    }
    // Ids learned here are saved at once, and nothing is written when the record already had them.
    if (!(g == before)) sv().saveGame();
    std::vector<backend::RowRead> reads;
    for (int i = 0; i < 4; ++i)
        reads.push_back({std::string(tables[i]), *ids[i], ""});
    // The chart ids go last, as the fifth read after the four rows. The replies are passed on as
    // one array, so this order is part of what copyServerRows() is given.
    reads.push_back(be.chartNumRead());
    be.transactionRead(reads, guard(this, [](FrontInfo& f, const Reply& r) {
                           if (!r.ok()) {
                               f.CheckError(r);
                               return f.warn("readFailed", [&f] { f.getUserData(); });
                           }
                           f.userInfoData =
                               r.json.contains("Responses") ? r.json["Responses"] : Json::array();
                           f.getUserInfo = true;
                       }));
}

// Everything is checked on copies first: copyServerRows() hands back its own game and chart, then
// the gamer id and the window row are looked up and added. The records in LoadingSv change only
// after the last check, so a retry at an earlier point starts from records that are still whole.
void FrontInfo::copyRows() {
    LoadingSv& s = sv();
    RowCopy copy = copyServerRows(userInfoData, s.game, s.chart);
    if (!copy.ok) {
        world().log().error("the player's rows could not be copied: " + copy.error);
        return warn("copyFailed", [this] { getUserData(); });
    }
    auto& be = backend::client(world());
    Reply gamer = be.gamerIdByNickname(copy.game.userName);
    const std::string gamerId = gamer.ok() ? firstRowId(gamer) : std::string();
    if (gamerId.empty()) {
        CheckError(gamer);
        return warn("readFailed", [this] { getUserData(); });
    }
    Reply window = be.readPublicRows(std::string(backend::kUserWindow), gamerId);
    auto rows = window.ok() ? backend::replyRows(window) : std::vector<Json>{};
    // No rows after a good reply means the account lacks its window row, and the e-mail page leads
    // to the inserts that make it. A failed reply is offered as a retry instead.
    if (rows.empty()) {
        if (!window.ok()) {
            CheckError(window);
            return warn("readFailed", [this] { getUserData(); });
        }
        return showAccount("DtSignEmail");
    }
    auto best = backend::cellInt(rows.front().value("MaxThumbUp", Json()));
    if (!best) {
        world().log().error("the player's rows could not be copied: userWindow.MaxThumbUp");
        return warn("copyFailed", [this] { getUserData(); });
    }
    copy.game.gamerIndate = gamerId;
    copy.game.userWindowIndate = backend::columnText(rows.front(), "inDate");
    copy.game.MaxTTAN = *best;
    s.game = copy.game;
    s.chart = copy.chart;
    // One write of each record: everything was checked above.
    s.saveGame();
    s.saveChart();
    slider().report(LoadStep::Window);
    slider().report(LoadStep::Copy);

    // Health is read from the files and weighed together with the chart ids, so a damaged record
    // is imported again even with an unchanged id. The game record must be saved by now, as
    // importToys() loads gameData through the saver to update the deck slots.
    auto& saver = Vaultmere::Saver::of(world());
    RecordHealth health = checkRecords(saver);
    object().getComponent<ChartRoad>()->start(planImports(s.chart, copy.serverCharts, health),
                                              copy.serverCharts, health);
}

void FrontInfo::warn(const std::string& board, std::function<void()> retry) {
    // Keeps a reference to the board just shown; it is empty when showWarning() made none.
    ui::InfoOuter* io = ui::showWarning(world(), kLoadingBoards + board, "Canvas", std::move(retry));
    warning = io ? eng::ObjectRef(&io->object()) : eng::ObjectRef();
}

// Writes a line to the log and shows nothing; the callers open the board. The "200" case can come
// from copyRows(), when the nickname lookup succeeds but gives no row id. A "404" or "400" with
// another message logs nothing.
void FrontInfo::CheckError(const Reply& r) {
    const std::string& m = r.message;
    std::string line;
    if (r.status == "200")
        line = "해당 유저의 데이터가 테이블에 없습니다.";
    else if (r.status == "404" && m.find("gamer not found") != std::string::npos)
        line = "gamerIndate가 존재하지 gamer의 indate인 경우";
    else if (r.status == "404" && m.find("table not found") != std::string::npos)
        line = "존재하지 않는 테이블";
    else if (r.status == "400" && m.find("bad limit") != std::string::npos)
        line = "limit 값이 100이상인 경우";
    else if (r.status == "400" && m.find("bad table") != std::string::npos)
        line = "요청한 코드와 테이블의 공개여부가 맞지 않습니다.";
    else if (r.status == "412")
        line = "비활성화된 테이블입니다.";
    else if (r.status != "404" && r.status != "400")
        line = "서버 공통 에러 발생: " + m;
    if (!line.empty()) world().log().info(line);
}

void FrontInfo::paused(bool isPaused) {
    if (isPaused) {
        bPaused = true;
        return;
    }
    // A resume without an earlier pause is ignored, so a stray first call cannot quit the game.
    if (!bPaused) return;
    bPaused = false;
    if (UpdatePause) world().device().quit();
}

void FrontInfo::goToUpdateButton() {
    world().device().openUrl(kStorePage);
    world().device().quit();
}

void FrontInfo::updateNopeButton() {
    // The player chose to go on: a later resume must not quit the game.
    UpdatePause = false;
    setActive(updateVersion, false);
    // Takes up the sequence where HandleBackendCallback() stopped for the version board.
    ServicesLogin();
}

// ------------------------------------------------------------------------------------------ account

eng::Object* BlackOut::page(const char* path) const {
    // The path is relative to this object, such as "SignIn/nickName". The result can be null,
    // which the helpers fieldAt(), setInfo() and setInteractable() accept.
    return object().findChild(path);
}

// An empty name shows the LogIn part; a page name shows SignIn with that page alone. For
// "nickName" LogIn goes off, SignIn on, and of the six pages only SignIn/nickName is active. A
// name missing from the list would open SignIn with all six hidden.
void BlackOut::showPage(const std::string& p) {
    object().setActive(true);
    // An account whose nickname was made in an earlier run finishes with that nickname.
    if (nick.empty())
        if (auto* s = world().findComponent<LoadingSv>()) nick = s->game.userName;
    if (auto* o = page("LogIn")) o->setActive(p.empty());
    if (auto* o = page("SignIn")) o->setActive(!p.empty());
    if (p.empty()) return;
    for (const char* name : {"firstButton", "nickName", "DtSignEmail", "findId", "findPassword", "resetCode"})
        if (auto* o = page((std::string("SignIn/") + name).c_str())) o->setActive(p == name);
}

void BlackOut::BackToFirst() {
    showPage("");
}

void BlackOut::warn(const std::string& board) {
    ui::showWarning(world(), kLoadingBoards + board);
}

// Signs in to the device's service first if needed; the button's choice, signUp, is carried
// through the wait to authorise().
void BlackOut::ServicesLogin(bool signUp) {
    GameServices& gs = gameServices(world());
    if (gs.signedIn()) return authorise(signUp);
    gs.signIn([ref = eng::Ref<BlackOut>(this), signUp](bool ok) {
        BlackOut* b = ref.get();
        if (!b) return;
        if (!ok) return b->warn("invalidIdOrPassward");
        b->authorise(signUp);
    });
}

// Sign-up authorises directly. Login asks for membership first, because authorizeFederation() can
// make an account for an identity that has none; a "204" therefore ends in a board instead of an
// unwanted account.
void BlackOut::authorise(bool signUp) {
    auto& be = backend::client(world());
    const backend::FederationIdentity token{gameServices(world()).identityToken(),
                                            gameServices(world()).identitySecret()};
    auto onAuthorise = [signUp](BlackOut& b, const Reply& r) {
        b.world().log().info("game-services authorisation: " + r.status);
        if (r.status == "403") return b.warn("blockedUser");
        if (r.status == "200") {
            // The identity had an account already: for a sign-up that is refused and the reply is
            // dropped, for a login the reply is kept and update() stores its tokens.
            if (signUp) return b.warn("alreadyExists");
            b.broToken = r;
            b.CsuStatue = "refreshToken";
            return;
        }
        if (r.status == "201") {
            // An account was made for this identity: carry on with it (nickname page), whichever
            // button led here.
            b.broToken = r;
            // Leads update() to the nickname page, while "refreshToken" leads to the token login.
            b.CsuStatue = "success";
            return;
        }
        b.warn("signInFailed");
    };
    if (signUp) {
        be.authorizeFederation(token, backend::FederationKind::GameServices, "etc", guard(this, onAuthorise));
        return;
    }
    be.checkFederationMember(token, backend::FederationKind::GameServices,
                             guard(this, [token, onAuthorise](BlackOut& b, const Reply& r) {
                                 if (r.status == "204") return b.warn("unsignedId");
                                 if (r.status != "200") return b.warn("signInFailed");
                                 backend::client(b.world()).authorizeFederation(
                                     token, backend::FederationKind::GameServices, "etc",
                                     guard(&b, onAuthorise));
                             }));
}

// Counts UTF-16 units, not bytes or visible characters: a Hangul syllable is 1 unit though 3 bytes
// in UTF-8, and an emoji above U+FFFF is 2.
int utf16Length(std::string_view s) {
    // The back end counts with the same routine, so the screen and the server never disagree.
    return static_cast<int>(eng::utf8::utf16Units(s));
}

bool plausibleEmail(std::string_view a) {
    // Judged with the domain in the ASCII form it has on the wire.
    const std::optional<std::string> ascii = emailWithAsciiDomain(a);
    return ascii && fitsEmailRule(*ascii);
}

namespace {
eng::InputField* fieldAt(eng::Object* o) {
    return o ? o->getComponent<eng::InputField>() : nullptr;
}
// The address check of an e-mail field. The field then holds the address with its domain in the ASCII
// form it has on the wire, whether the address passes or not, so the player sees what is sent; a domain
// the conversion refuses stays as typed.
bool checkEmailField(eng::InputField& field) {
    const std::optional<std::string> ascii = emailWithAsciiDomain(field.text());
    if (!ascii) return false;
    if (*ascii != field.text()) field.setText(*ascii);
    return fitsEmailRule(*ascii);
}
void setInfo(eng::Object* info, const char* key, bool shown) {
    if (!info) return;
    Vaultmere::captionKey(*info, key);
    info->setActive(shown);
}
// Reads a password field and empties it at once: a password is sent once and kept nowhere.
std::string takePassword(eng::InputField& field) {
    std::string password = field.text();
    field.setText("");
    return password;
}
// A field the player left empty says so in its placeholder; true when it was empty.
bool saysEmpty(eng::InputField& field) {
    if (!field.text().empty()) return false;
    field.placeholder = Vaultmere::captionFor(field.world(), "account.empty");
    return true;
}
void setInteractable(eng::Object* o, bool on) {
    if (o)
        if (auto* b = o->getComponent<eng::Button>()) b->interactable = on;
}
} // namespace

// Asks first whether the name can be used, then creates it; both replies share the failed handler.
// The visible NickNameInfo line doubles as the lock against a second click, so the handler hides
// it again on a failure.
void BlackOut::CreateNickname() {
    eng::Object* info = page("SignIn/nickName/NickNameInfo");
    if (info && info->activeSelf()) return; // a request is under way
    eng::InputField* field = fieldAt(page("SignIn/nickName/NicknameInput"));
    if (!field) return;
    const std::string name = field->text();
    if (saysEmpty(*field)) return;
    // Ten Hangul syllables pass, while six emoji of 2 units each make 12 and are refused.
    if (utf16Length(name) > 10) return warn("nicknameTooLong");
    setInfo(info, "account.nickname.saving", true);
    setInteractable(page("SignIn/nickName/NickNameButton"), false);
    auto failed = [](BlackOut& b, const Reply& r) {
        setInfo(b.page("SignIn/nickName/NickNameInfo"), "account.nickname.saving", false);
        setInteractable(b.page("SignIn/nickName/NickNameButton"), true);
        if (r.status == "409") return b.warn("alreadyExists");
        if (r.status == "400") {
            if (r.message.find("too long") != std::string::npos) return b.warn("nicknameTooLong");
            if (r.message.find("blank") != std::string::npos) return b.warn("nicknameSpaceWorning");
            return;
        }
        b.warn("alreadyExists");
    };
    backend::client(world()).checkNickname(name, guard(this, [name, failed](BlackOut& b, const Reply& r) {
                                               if (!r.ok()) return failed(b, r);
                                               backend::client(b.world()).createNickname(
                                                   name,
                                                   guard(&b, [name, failed](BlackOut& b2, const Reply& r2) {
                                                       if (!r2.ok()) return failed(b2, r2);
                                                       // Kept for the rows: insertRows() writes it to the
                                                       // profile row and finishAccount() into the local
                                                       // record.
                                                       b2.nick = name;
                                                       b2.CsuStatue = "nicked";
                                                   }));
                                           }));
}

void BlackOut::customPage(bool signUp) {
    customSignUp = signUp;
    if (auto* t = page("SignIn/firstButton/Title"))
        Vaultmere::captionKey(*t, signUp ? "account.customSignUp" : "account.customLogIn");
    // Hides a line left from an earlier visit. afterReset() depends on this order: it sets its own
    // line after calling customPage(), or the line would be hidden here.
    setInfo(page("SignIn/firstButton/CustomInfo"), "account.password.short", false);
    showPage("firstButton");
}

void BlackOut::CustomSubmit() {
    eng::Object* info = page("SignIn/firstButton/CustomInfo");
    eng::InputField* idField = fieldAt(page("SignIn/firstButton/idInput"));
    eng::InputField* pwField = fieldAt(page("SignIn/firstButton/passwordInput"));
    // inFlight_ is filled while a request runs, so a second click is ignored until the reply
    // clears it.
    if (!idField || !pwField || !inFlight_.empty()) return;
    const std::string id = idField->text();
    // Taken before the other checks, so the field is emptied even when the attempt goes no
    // further.
    std::string password = takePassword(*pwField);
    if (saysEmpty(*idField)) return;
    if (password.size() < kMinPassword) return setInfo(info, "account.password.short", true);
    setInfo(info, "account.signing", true);
    setInteractable(page("SignIn/firstButton/customOk"), false);
    inFlight_ = "custom";
    // Copied, because customPage() can change customSignUp before the reply comes.
    const bool signUp = customSignUp;
    auto done = guard(this, [signUp](BlackOut& b, const Reply& r) {
        b.inFlight_.clear();
        b.world().log().info(std::string(signUp ? "ID sign-up: " : "ID login: ") + r.status);
        setInteractable(b.page("SignIn/firstButton/customOk"), true);
        setInfo(b.page("SignIn/firstButton/CustomInfo"), "account.signing", false);
        if (r.ok()) {
            b.broToken = r;
            // A new account goes on to its nickname; a login to the token login and the player's rows.
            b.CsuStatue = signUp ? "success" : "refreshToken";
            return;
        }
        if (r.status == "403") return b.warn("blockedUser");
        if (r.status == "409") return b.warn("alreadyExists");
        if (r.status == "401") return b.warn("invalidIdOrPassward");
        if (r.status == "429") return b.warn("Limited5Times");
        if (r.status == "400" && r.message.find("password") != std::string::npos)
            return setInfo(b.page("SignIn/firstButton/CustomInfo"), "account.password.short", true);
        b.warn("signInFailed");
    });
    auto& be = backend::client(world());
    if (signUp)
        be.customSignUp(id, password, std::move(done));
    else
        be.customLogin(id, password, std::move(done));
    // Overwrites this function's own copy of the password once the request has been started.
    std::fill(password.begin(), password.end(), '\0');
}

// The recovery requests answer "200" whether or not an account matched; the pages say that a mail went
// out if one did, and only the rate limit or a failed request reads differently. A back end without a
// mail server (the game's own one) sends nothing, and the pages say so instead.
void BlackOut::FindId() {
    eng::InputField* field = fieldAt(page("SignIn/findId/input_emailFindId"));
    // recovering_ is shared by FindId(), FindPassword() and ConfirmReset(), so one recovery
    // request runs at a time.
    if (!field || recovering_) return;
    // Must come before field->text() is read for the request, as the check may rewrite the field
    // with the ASCII domain.
    if (!checkEmailField(*field)) return warn("InvalidEmail");
    recovering_ = true;
    setInteractable(page("SignIn/findId/FindIdButton"), false);
    backend::client(world()).findCustomId(
        field->text(), guard(this, [](BlackOut& b, const Reply& r) {
            b.recovering_ = false;
            b.world().log().info("ID recovery: " + r.status);
            setInteractable(b.page("SignIn/findId/FindIdButton"), true);
            if (r.ok()) {
                setInfo(b.page("SignIn/findId/placeHolderId"),
                        backend::client(b.world()).sendsMail() ? "account.findId.sent"
                                                               : "account.findId.noMail",
                        true);
                // The pending call is cancelled first, so a second answer gives its line the full
                // kSentLineSeconds instead of being hidden by the timer of the first.
                b.cancelCalls(ui::opName<&BlackOut::SetFholder>());
                b.callLater(ui::opName<&BlackOut::SetFholder>(), kSentLineSeconds);
                return;
            }
            b.warn(r.status == "429" ? "Limited5Times" : "requestFailed");
        }));
}

void BlackOut::FindPassword() {
    eng::InputField* idField = fieldAt(page("SignIn/findPassword/input_idFindPassword"));
    eng::InputField* mailField = fieldAt(page("SignIn/findPassword/input_emailFindPassword"));
    if (!idField || !mailField || recovering_) return;
    if (!checkEmailField(*mailField)) return warn("InvalidEmail");
    if (saysEmpty(*idField)) return;
    recovering_ = true;
    // The ID goes along with the request and becomes resetId_ when it succeeds; ConfirmReset()
    // sends that one, whatever the input field holds by then.
    const std::string id = idField->text();
    setInteractable(page("SignIn/findPassword/FindPasswordButton"), false);
    backend::client(world()).resetPassword(
        id, mailField->text(), guard(this, [id](BlackOut& b, const Reply& r) {
            b.recovering_ = false;
            b.world().log().info("password reset request: " + r.status);
            setInteractable(b.page("SignIn/findPassword/FindPasswordButton"), true);
            if (!r.ok()) return b.warn(r.status == "429" ? "Limited5Times" : "requestFailed");
            // The code page follows whether or not a code went out: what the player sees says nothing
            // about the account.
            b.resetId_ = id;
            b.showPage("resetCode");
            setInfo(b.page("SignIn/resetCode/placeHolderPassword"),
                    backend::client(b.world()).sendsMail() ? "account.resetCode.sent"
                                                           : "account.resetCode.noMail",
                    true);
            setInfo(b.page("SignIn/resetCode/ResetInfo"), "account.resetCode.wrong", false);
            b.cancelCalls(ui::opName<&BlackOut::SetFholder>());
            b.callLater(ui::opName<&BlackOut::SetFholder>(), kSentLineSeconds);
        }));
}

void BlackOut::ConfirmReset() {
    eng::InputField* codeField = fieldAt(page("SignIn/resetCode/input_resetCode"));
    eng::InputField* pwField = fieldAt(page("SignIn/resetCode/input_newPassword"));
    eng::Object* info = page("SignIn/resetCode/ResetInfo");
    if (!codeField || !pwField || recovering_) return;
    const std::string code = codeField->text();
    std::string password = takePassword(*pwField);
    if (saysEmpty(*codeField)) return;
    if (password.size() < kMinPassword) return setInfo(info, "account.password.short", true);
    // The new password is hashed on the server: the frame goes on while it works.
    recovering_ = true;
    setInteractable(page("SignIn/resetCode/ResetButton"), false);
    backend::client(world()).confirmPasswordReset(
        resetId_, code, password, guard(this, [](BlackOut& b, const Reply& r) { b.afterReset(r); }));
    std::fill(password.begin(), password.end(), '\0');
}

void BlackOut::afterReset(const Reply& r) {
    recovering_ = false;
    setInteractable(page("SignIn/resetCode/ResetButton"), true);
    eng::Object* info = page("SignIn/resetCode/ResetInfo");
    world().log().info("password reset: " + r.status);
    if (r.ok()) {
        if (auto* codeField = fieldAt(page("SignIn/resetCode/input_resetCode"))) codeField->setText("");
        setInfo(info, "account.resetCode.wrong", false);
        // On to the ID login with the ID filled in; the page says the password was changed.
        customPage(false);
        if (auto* idField = fieldAt(page("SignIn/firstButton/idInput"))) idField->setText(resetId_);
        setInfo(page("SignIn/firstButton/CustomInfo"), "account.passwordChanged", true);
        return;
    }
    if (r.status == "429") return warn("Limited5Times");
    // The message decides what a "400" was about. "code" is looked for first, so a text that names
    // both is treated as a wrong code.
    if (r.status == "400" && r.message.find("code") != std::string::npos)
        return setInfo(info, "account.resetCode.wrong", true);
    if (r.status == "400" && r.message.find("password") != std::string::npos)
        return setInfo(info, "account.password.short", true);
    warn("requestFailed");
}

void BlackOut::SetFholder() {
    // One delayed call serves both recovery pages, so both lines are hidden, whichever was shown.
    if (auto* o = page("SignIn/findId/placeHolderId")) o->setActive(false);
    if (auto* o = page("SignIn/resetCode/placeHolderPassword")) o->setActive(false);
}

void BlackOut::SubMitEmail() {
    eng::InputField* field = fieldAt(page("SignIn/DtSignEmail/input_email"));
    if (!field) return;
    if (!checkEmailField(*field)) return warn("InvalidEmail");
    eng::Object* info = page("SignIn/DtSignEmail/EmailInfo");
    setInfo(info, "account.email.saving", true);
    // The button stays off after a good reply too, since the rows are still to be inserted;
    // insertFailed() turns it on again.
    setInteractable(page("SignIn/DtSignEmail/EmailButton"), false);
    backend::client(world()).updateEmail(field->text(), guard(this, [](BlackOut& b, const Reply& r) {
                                             if (r.ok()) {
                                                 b.CsuStatue = "emailed";
                                                 return;
                                             }
                                             setInfo(b.page("SignIn/DtSignEmail/EmailInfo"),
                                                     "account.email.failed", true);
                                             setInteractable(b.page("SignIn/DtSignEmail/EmailButton"), true);
                                         }));
}

void BlackOut::update() {
    // Taking the status out empties it, so each one is acted on once. A status set while this one
    // is handled waits for the next update().
    std::string status = std::exchange(CsuStatue, {});
    auto& be = backend::client(world());
    if (status == "refreshToken") {
        // The tokens must be stored before AutoLogin(), which is given none and logs in by what
        // the client has kept. If storing fails, the account page stays open under the board.
        Reply saved = be.storeTokens(broToken);
        broToken = {};
        if (!saved.ok()) return warn("signInFailed");
        object().setActive(false);
        if (auto* f = world().findComponent<FrontInfo>()) f->AutoLogin();
    } else if (status == "success") {
        be.storeTokens(broToken);
        broToken = {};
        showPage("nickName");
    } else if (status == "nicked") {
        showPage("DtSignEmail");
    } else if (status == "emailed") {
        setInfo(page("SignIn/DtSignEmail/EmailInfo"), "account.email.saved", true);
        InsertNewUser();
    } else if (inserted == 5 && !NuserInfoIndate.empty() && !NuserTicketIndate.empty() &&
               !NtoyIndate.empty() && !NtoyCastleIndate.empty() && !NuserWindowIndate.empty()) {
        // Reached only when the count stands at 5 and all five row ids are filled. finishAccount()
        // sets the count back to 0, which keeps this branch from running again in the next frame.
        finishAccount();
    }
}

void BlackOut::insertFailed(const std::string& why) {
    // The rows already made stay; a second submission finds them (one row per table and player).
    world().log().info("the new account could not be completed: " + why);
    // Without this a second submission would end at the first line of InsertNewUser().
    inserting_ = false;
    setInfo(page("SignIn/DtSignEmail/EmailInfo"), "account.email.failed", true);
    setInteractable(page("SignIn/DtSignEmail/EmailButton"), true);
}

// Prepares the new account in three steps: the server's chart ids, then the static toy chart, then
// insertRows(). The chart comes before the rows, so one that cannot grade the starter deck stops
// the process before a row is made.
void BlackOut::InsertNewUser() {
    if (inserting_) return;
    inserting_ = true;
    inserted = 0;
    // The starter deck's grade words come from the toy chart the server serves, so the public profile
    // row and the local record carry the same ones.
    auto& be = backend::client(world());
    Reply ids = be.transactionRead({be.chartNumRead()});
    const Json responses = ids.ok() ? ids.json.value("Responses", Json::array()) : Json::array();
    const std::string staticChart =
        responses.empty() ? std::string() : backend::columnText(responses.front(), "ToyCharacterStatic");
    if (staticChart.empty()) return insertFailed("the chart ids could not be read: " + ids.status);
    be.chartContents(staticChart, guard(this, [](BlackOut& b, const Reply& r) {
                         if (!r.ok()) return b.insertFailed("the toy chart could not be read: " + r.status);
                         const tt::LobbyDeck deck = tt::starterLobbyDeck(b.nick);
                         const std::string why =
                             chartGrades(r.json.value("rows", Json::array()), deck.slots, b.deckTags_);
                         if (!why.empty()) return b.insertFailed(why);
                         b.insertRows();
                     }));
}

void BlackOut::insertRows() {
    auto& be = backend::client(world());
    struct Insert {
        std::string_view table;
        // Points to the member that receives the row's id. Replies may come in any order, as each
        // writes its own member.
        std::string BlackOut::*id;
    };
    const Insert inserts[] = {{backend::kUserInfo, &BlackOut::NuserInfoIndate},
                              {backend::kUserTicket, &BlackOut::NuserTicketIndate},
                              {backend::kToy, &BlackOut::NtoyIndate},
                              {backend::kToyCastle, &BlackOut::NtoyCastleIndate},
                              {backend::kUserWindow, &BlackOut::NuserWindowIndate}};
    for (const Insert& in : inserts) {
        std::vector<backend::Column> columns;
        // Only the window row starts with values: the nickname and eight tags named by slot word,
        // "firstTag" to "eighthTag". The other four are inserted with no columns.
        if (in.table == backend::kUserWindow) {
            columns.push_back({"Nick", nick});
            for (std::size_t i = 0; i < deckTags_.size(); ++i)
                columns.push_back({std::string(kSlotWords[i]) + "Tag", deckTags_[i]});
        }
        // The server puts the new wallet row on the ranking itself.
        be.insertRow(std::string(in.table), columns, guard(this, [id = in.id](BlackOut& b, const Reply& r) {
                         if (!r.ok()) return b.insertFailed("a new account row: " + r.status);
                         b.*id = backend::columnText(r.json, "inDate");
                         // Counted after the id is stored. update() finishes the account at 5, so
                         // one failed insert keeps it open until the player submits again.
                         ++b.inserted;
                     }));
    }
}

// Writes the new account into the local record, then hands back to the ordinary sequence: with
// userName and the row ids in place, the login that follows can go on to getUserData() and
// copyRows().
void BlackOut::finishAccount() {
    auto* f = world().findComponent<FrontInfo>();
    auto* s = world().findComponent<LoadingSv>();
    if (!f || !s) return;
    Reply gamer = backend::client(world()).gamerIdByNickname(nick);
    const std::string gamerId = gamer.ok() ? firstRowId(gamer) : std::string();
    // Has to come before gamerIndate is overwritten below, as it compares the old id with the new
    // one. Done later, both would match and the other account's values would stay in the record.
    adoptRecord(*s, gamerId);
    Vaultmere::GameSd& g = s->game;
    if (!gamerId.empty()) g.gamerIndate = gamerId;
    g.userInfoIndate = NuserInfoIndate;
    g.userTicketIndate = NuserTicketIndate;
    g.toyIndate = NtoyIndate;
    g.toyCastleIndate = NtoyCastleIndate;
    g.userWindowIndate = NuserWindowIndate;
    g.userName = nick;
    const tt::LobbyDeck deck = tt::starterLobbyDeck(nick);
    g.ground = deck.sendGround;
    g.castle = deck.sendCastle;
    // Slot i takes its field names from kSlotWords: i = 0 fills firstSlot, firstTag, firstLV and
    // firstCO.
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string slot = kSlotWords[i];
        Vaultmere::setText(g, slot + "Slot", deck.slots[i]);
        // The grade words the profile row was given, from the toy chart.
        Vaultmere::setText(g, slot + "Tag", deckTags_[i]);
        Vaultmere::setInt(g, slot + "LV", deck.LV[i]);
        Vaultmere::setInt(g, slot + "CO", deck.CO[i]);
    }
    g.Tutorial = false;
    s->saveGame();
    inserted = 0;
    inserting_ = false;
    object().setActive(false);
    f->AutoLogin();
}

} // namespace startup
