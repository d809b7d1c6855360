/*
 * Tracks the running phase and the side in turn. Turns loop from one side's Moves through its
 * Attacks to the other side's Moves, Red first after Placement. Asking to start or to close the
 * moves only sets a mark; start and closeMoves change the phase, asked or not. Once the match has
 * ended no operation leaves that phase, yet the reads still answer from the phase it interrupted.
 */
#include "rules/turn_cycle.h"

namespace tt {

namespace {
// None would fall into Red's slot, so callers rule it out first.
int index(Side s) {
    return s == Side::Blue ? 1 : 0;
}
} // namespace

bool TurnCycle::askStart() {
    if (phase_ != Phase::Waiting || startAsked_) return false;
    startAsked_ = true;
    return true;
}

bool TurnCycle::start() {
    if (phase_ != Phase::Waiting) return false;
    phase_ = Phase::Placement;
    return true;
}

bool TurnCycle::beginTurn(Side s) {
    if (s == Side::None) return false;
    const bool first = phase_ == Phase::Placement && s == Side::Red;
    const bool next = phase_ == Phase::Attacks && s == otherSide(inTurn_);
    if (!first && !next) return false;
    phase_ = Phase::Moves;
    inTurn_ = s;
    closeAsked_ = orderRunning_ = orderDone_ = false;
    // Save the old mark before resetting it. A turn counts as idle until acted clears it, so a Red
    // turn without that call shows in idleBefore_ once Red's next turn begins.
    idleBefore_[index(s)] = idle_[index(s)];
    idle_[index(s)] = true;
    return true;
}

bool TurnCycle::askCloseMoves() {
    if (phase_ != Phase::Moves || closeAsked_) return false;
    closeAsked_ = true;
    return true;
}

bool TurnCycle::closeMoves() {
    if (phase_ != Phase::Moves) return false;
    phase_ = Phase::Attacks;
    return true;
}

bool TurnCycle::startAttackOrder() {
    // A drain that began while the attacks were about to start does not stop them: both clients run
    // the same order either way.
    if (!movesClosed() || orderRunning_ || orderDone_) return false;
    orderRunning_ = true;
    return true;
}

bool TurnCycle::finishAttackOrder() {
    if (!orderRunning_) return false;
    orderRunning_ = false;
    orderDone_ = true;
    return true;
}

bool TurnCycle::end(EndCause why) {
    if (phase_ == Phase::Ended || why == EndCause::None) return false;
    // Kept with inTurn_ so that word, attacking and movesClosed go on answering for the
    // interrupted phase.
    before_ = phase_;
    phase_ = Phase::Ended;
    cause_ = why;
    return true;
}

bool TurnCycle::hold() {
    if (phase_ == Phase::Ended || phase_ == Phase::Held) return false;
    phase_ = Phase::Held;
    inTurn_ = Side::None;
    // resume does not clear these marks; left set, closeAsked_ would make the resumed move phase
    // refuse a new close request.
    closeAsked_ = orderRunning_ = orderDone_ = false;
    return true;
}

bool TurnCycle::resume(Side s) {
    if (phase_ != Phase::Held || s == Side::None) return false;
    phase_ = Phase::Moves;
    inTurn_ = s;
    idleBefore_[index(s)] = idle_[index(s)];
    idle_[index(s)] = true;
    return true;
}

void TurnCycle::acted(Side s) {
    if (s != Side::None) idle_[index(s)] = false;
}

bool TurnCycle::attacking() const {
    const Phase p = ended() ? before_ : phase_;
    // Input locks from the request on, before closeMoves changes the phase.
    if (p == Phase::Moves) return closeAsked_;
    return p == Phase::Attacks && !orderDone_;
}

bool TurnCycle::idle(Side s) const {
    return s != Side::None && idle_[index(s)];
}

bool TurnCycle::idleLastTurn(Side s) const {
    return s != Side::None && idleBefore_[index(s)];
}

std::string TurnCycle::word() const {
    const Phase p = ended() ? before_ : phase_;
    if (p == Phase::Waiting) return {};
    if (p == Phase::Placement) return "all";
    if (p == Phase::Held) return "stop";
    return std::string(sideWord(inTurn_));
}

bool TurnCycle::advanceTo(Phase phase, Side side) {
    // One round of the cycle reaches every phase of either side; a phase it cannot reach changes nothing.
    TurnCycle c = *this;
    // Six checks cover the longest way, from Waiting through Placement, Red's Moves and Attacks
    // and Blue's Moves to Blue's Attacks, matched at step 5.
    for (int step = 0; step < 6; ++step) {
        if (c.phase_ == phase && (side == Side::None || c.inTurn_ == side)) {
            *this = c;
            return true;
        }
        switch (c.phase_) {
        case Phase::Waiting:
            c.start();
            break;
        case Phase::Placement:
            c.beginTurn(Side::Red);
            break;
        case Phase::Moves:
            c.closeMoves();
            break;
        case Phase::Attacks:
            c.beginTurn(otherSide(c.inTurn_));
            break;
        case Phase::Ended:
        case Phase::Held:
            return false;
        }
    }
    return false;
}

} // namespace tt
