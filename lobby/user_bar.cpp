#include "lobby/user_bar.h"

#include "engine/animator.h"
#include "engine/input.h"
#include "lobby/grade_screen.h"
#include "lobby/hand_offs.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_sv.h"
#include "lobby/review_prompt.h"
#include "lobby/settings_popup.h"
#include "match/rating_grades.h"
#include "records/captions.h"
#include "services/backend/world_client.h"
#include "ui/scenes.h"

namespace tt {

user::user() : toyInIt{"Grace", "Bianca", "Edgar", "Waldo", "Rex", "Umberto", "Sabrina", "Murphy"} {}

namespace {
void setText(const eng::Ref<eng::Text>& t, const std::string& value) {
    if (eng::Text* text = t.get()) text->text = value;
}
} // namespace

void user::showTexts() {
    const LobbySv* lobby = lobbySv.get();
    if (!lobby) return;
    setText(userName, lobby->record().userName);
    setText(userLevel, std::to_string(lobby->record().userLv));
    setText(timeChip, std::to_string(lobby->record().userT));
    setText(userMoney, std::to_string(lobby->record().userPig));
    setText(ttaBong, std::to_string(lobby->record().TTAN));
    setText(goldenTicket, std::to_string(lobby->record().GTN));
    setText(SilverTicket, std::to_string(lobby->record().STN));
    setText(BronzeTicket, std::to_string(lobby->record().BTN));
}

void user::userAwake() {
    world().timeScale = 1;
    toyNT = toyInIt;
    showTexts();
    if (!backend::hasClient(world())) {
        world().log().warning("user bar: no back-end client");
        FrontCheck();
        return;
    }
    backend::Client& be = backend::client(world());
    if (!be.isInitialized()) {
        backend::Reply r = be.initialize();
        world().log().info("user bar: back end initialised: " + r.status);
    }
    if (!AutoLogin()) return;
    FrontCheck();
    checkNewTicketData();
}

bool user::AutoLogin() {
    // A refused login (account closed, signed in elsewhere, blocked) sends the game back to a full sign-in.
    return lobbyTokenLogin(world()) != LobbyLogin::BackToLoading;
}

void user::FrontCheck() {
    LobbySv* lobby = lobbySv.get();
    if (!lobby) return;
    // Time chips won from tickets since the last showing.
    if (lobby->shownNewTimeChips() > 0) {
        const int credited = lobby->updateTimechip(lobby->shownNewTimeChips());
        showTexts();
        if (eng::Object* fx = timeCollecter.get(); fx && credited > 0) {
            fx->setActive(true);
            ui::send(*fx, handoff::kFlyInAmount, credited);
            ui::send(*fx, handoff::kCollectItem, 11);
        }
    }
    // The lobby clock.
    if (backend::hasClient(world()))
        clock_ = startClock(backend::client(world()));
    else
        clock_ = ClockStart{deviceNow(), false, 0};
    nowTime = oldTime = clockText(clock_, 0);
    timeRemain = 0;
    timeStart = true;
    setText(clock, nowTime);
    // Seconds each rented toy has left (0: not rented; an unreadable date is not a rental).
    const eng::DateTime now = clock_.time;
    for (std::size_t k = 0; k < lobby->toyTimer.size(); ++k) {
        const Rental rent = rentalOf(lobby->toyTimer[k], 0, now);
        const float left = rent.rented ? static_cast<float>(rent.secondsLeft) : 0.f;
        if (k < toyTimeRem.size())
            toyTimeRem[k] = left;
        else
            toyTimeRem.push_back(left);
    }
    // Ticket slots still locked, bronze, silver, gold.
    const std::pair<const std::string*, eng::ObjectRef*> slots[] = {
        {&lobby->record().BronzOpenDate, &bronzInfo},
        {&lobby->record().SilverOpenDate, &silverInfo},
        {&lobby->record().GoldenOpenDate, &goldenInfo}};
    for (auto [date, slot] : slots) {
        if (date->empty()) continue;
        const Rental lock = rentalOf(*date, 0, now);
        if (lock.rented && lock.secondsLeft > 0)
            if (eng::Object* o = slot->get())
                ui::send(*o, handoff::kSlotMachineLock, static_cast<int>(lock.secondsLeft));
    }
}

void user::checkNewTicketData() {
    LobbySv* lobby = lobbySv.get();
    if (!lobby || !backend::hasClient(world())) return;
    // The news is claimed first (each check column read and cleared in one step, so a failed or repeated
    // showing never announces or counts a ticket twice); the one read after the claims gives the counts,
    // which already include the news, and the rating.
    std::optional<int> thumbUp, timeChip;
    const std::optional<TicketNews> claimed = claimNewTickets(world(), *lobby, &thumbUp, &timeChip);
    if (!claimed) return;
    // A battle's result goes to the server's rows, not to the record on the device: the header's time
    // chips are the server's each time the lobby shows.
    if (timeChip) lobby->userT(*timeChip);
    GetUserTicket(*claimed, thumbUp);
}

void user::GetUserTicket(const TicketNews& claimed, std::optional<int> thumbUp) {
    LobbySv* lobby = lobbySv.get();
    pending_.checkGold += claimed.checkGold;
    pending_.checkSilver += claimed.checkSilver;
    pending_.checkBronz += claimed.checkBronz;
    if (thumbUp) {
        const int localGrade = gradeOfRating(lobby->record().TTAN);
        const int serverGrade = gradeOfRating(*thumbUp);
        lobby->thumbCh(*thumbUp);
        setText(ttaBong, std::to_string(*thumbUp));
        if (localGrade != serverGrade && newGradeLadder)
            if (eng::Object* canvas = world().find(ui::kLobbyCanvas)) {
                // The new grade first; the ladder calls EndNewGrade when it closes, and the tickets
                // claimed now are announced then.
                showTexts();
                const eng::Ref<user> self(this);
                newGradePopUpShown = openGradeLadder(world(), *canvas, [self] {
                                         if (user* bar = self.get()) bar->EndNewGrade();
                                     }).ref();
                return;
            }
    } else {
        world().log().warning("user bar: the rating row is not readable");
    }
    const TicketNews news = pending_;
    pending_ = {};
    showTexts();
    bool announced = false;
    for (auto [count, envelope] : {std::pair{news.checkGold, &goldEn}, std::pair{news.checkSilver, &silverEn},
                                   std::pair{news.checkBronz, &bronzEn}})
        if (count > 0) {
            announce(*envelope, count);
            announced = true;
        }
    if (lobby->checkComment == 3) {
        openReviewPrompt();
    } else if (announced) {
        lobby->SetCheckComment(lobby->checkComment + 1);
    }
}

void user::announce(eng::ObjectRef& envelope, int count) {
    eng::Object* e = envelope.get();
    if (!e) return;
    if (eng::Object* sub3 = object().findChild("Sub3")) e->setParent(sub3, false);
    if (eng::Object* label = e->findChild("Count"))
        if (auto* t = label->getComponent<eng::Text>()) t->text = "+" + std::to_string(count);
    if (auto* a = e->getComponent<eng::Animator>()) a->setInteger("count", count);
    e->setActive(true);
    envelopesUntil_ = world().time() + kEnvelopeSeconds;
}

void user::openReviewPrompt() {
    eng::Object* canvas = world().find(ui::kLobbyCanvas);
    if (!canvas) return;
    eng::Object& prompt = ::tt::openReviewPrompt(*canvas);
    if (auto* leave = prompt.getComponent<LeaveComment>()) {
        const eng::Ref<user> self(this);
        leave->onPaid = [self](int amount) {
            if (user* bar = self.get()) bar->reviewPaid(amount);
        };
    }
}

void user::reviewPaid(int amount) {
    // The balance is the server's now: the header shows it, with the amount flying in ("+N") and a
    // thank-you.
    showTexts();
    if (eng::Object* money = world().find("LobbyCanvas/money")) {
        money->setActive(true);
        ui::send(*money, handoff::kFlyInAmount, amount);
        ui::send(*money, handoff::kCollectMoney, 10);
        eng::Object& thanks = world().createObject("Thanks", money);
        auto& rt = thanks.addComponent<eng::RectTransform>();
        rt.sizeDelta = {520, 56};
        rt.anchoredPosition = {100, -150}; // the counter sits left: kept inside the screen
        eng::Text& t = Vaultmere::captionLabel(thanks, "lobby.review.thanks");
        t.fontSize = 36;
        t.color = eng::Color::rgb8(255, 214, 92);
        thanks.setAsLastSibling();
        world().destroy(thanks, kEnvelopeSeconds);
    }
}

void user::update() {
    if (timeStart) {
        timeRemain += world().deltaTime();
        nowTime = clockText(clock_, timeRemain);
        setText(clock, nowTime);
    }
    expireTimedToys();
    if (envelopesUntil_ > 0 && world().time() >= envelopesUntil_) {
        envelopesUntil_ = 0;
        for (const eng::ObjectRef* e : {&goldEn, &silverEn, &bronzEn})
            if (eng::Object* o = e->get()) o->setActive(false);
    }
    // Escape asks to leave the game only when no popup is up: an open popup takes it to close itself.
    if (world().input().keyDown(eng::Key::Back) && !world().findComponent<Setting>())
        if (eng::Object* dialog = gameEnd.get()) dialog->setActive(true);
}

void user::expireTimedToys() {
    LobbySv* lobby = lobbySv.get();
    if (!lobby || !timeStart) return;
    for (std::size_t k = 0; k < toyTimeRem.size(); ++k) {
        if (k >= lobby->toyEvl.size() || k >= toyNT.size()) break;
        if (toyTimeRem[k] - timeRemain > 0 || lobby->toyEvl[k] != 0) continue;
        const std::string toy = toyNT[k];
        // The deck panel takes the toy off the screen as well and says why; what it left in the saved
        // deck (nothing, when it drew the toy) goes here. A deck panel not on screen hears nothing and
        // draws the saved deck when it is shown again.
        if (eng::Object* canvas = world().find(ui::kLobbyCanvas))
            if (eng::Object* deck = canvas->findChild(kDeckPanelPath)) deck->notify("checkTimerToy", toy);
        lobby->clearRentedSlot(toy);
        toyTimeRem.erase(toyTimeRem.begin() + static_cast<long>(k));
        toyNT.erase(toyNT.begin() + static_cast<long>(k));
        lobby->toyEvl.erase(lobby->toyEvl.begin() + static_cast<long>(k));
        // The entry that moved into place k is looked at in the next frame.
    }
}

void user::disabled() {
    if (LobbySv* lobby = lobbySv.get()) {
        lobby->toyTimer.clear();
        lobby->toyEvl.clear();
    }
    toyTimeRem.clear();
    timeStart = false;
}

void user::genyes() {
    world().device().quit();
}

void user::gendno() {
    if (eng::Object* dialog = gameEnd.get()) dialog->setActive(false);
}

} // namespace tt
