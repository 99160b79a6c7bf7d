// SPDX-License-Identifier: MIT
#include "forms/ManagerVerdict.h"

#include <algorithm>
#include <cstdlib>

namespace {
// On a screen of a fractional scale Qt (6.4) scales a window's corners, not
// its size, and a place comes back from the server's pixels rounded: one
// pixel off is what was asked for.
bool Near(int shown, int asked) {
    return std::abs(shown - asked) <= 1;
}
} // namespace

TManagerVerdict JudgeManager(const TManagerFacts& facts) {
    // Nothing but the program stacks a window where no manager runs: a
    // window another client raises would cover it for good.
    if (!facts.ManagerRuns) {
        return TManagerVerdict::TakeOutOfCare;
    }
    // A manager answers a new window by taking it (ICCCM 4.1.3.1, or a
    // frame) and mapping it; until both are seen it has not answered.
    if (!facts.Viewable || !facts.Taken) {
        return TManagerVerdict::NoVerdictYet;
    }
    // A size of the manager's choosing (tiled, or at least its smallest
    // cell, or a title added to the window itself as herbstluftwm 0.9 does).
    if (!Near(facts.Client.width(), facts.Asked.width()) ||
        !Near(facts.Client.height(), facts.Asked.height())) {
        return TManagerVerdict::TakeOutOfCare;
    }
    // A frame that does not hold the window of the size asked for is one
    // the manager is still changing (fluxbox 1.3 shrinks a new window's
    // frame to take its title away, then moves the window up into it).
    if (!facts.Outer.contains(facts.Client)) {
        return TManagerVerdict::NoVerdictYet;
    }
    // A frame, or a border of the server's or of the frame's.
    if (!facts.FrameExtents.isNull() || facts.ClientBorder != 0 ||
        facts.Outer.size() != facts.Client.size()) {
        return TManagerVerdict::TakeOutOfCare;
    }
    const QPoint shown = facts.Outer.topLeft();
    if (!Near(shown.x(), facts.Asked.x()) || !Near(shown.y(), facts.Asked.y())) {
        // A place the program asked for before the last is the manager
        // still carrying out its requests in turn (a drag); any other place
        // is the manager's own.
        const bool catchingUp = std::find(facts.PendingPlaces.begin(), facts.PendingPlaces.end(),
                                          shown) != facts.PendingPlaces.end();
        return catchingUp ? TManagerVerdict::NoVerdictYet : TManagerVerdict::TakeOutOfCare;
    }
    // A manager that takes the state of staying above and stacks a window
    // of its care over the window all the same (cwm 7.1, Window Maker 0.95
    // never grants it) keeps it on top no more than one without it.
    if (facts.AskedAbove && facts.CoveredByManaged) {
        return TManagerVerdict::TakeOutOfCare;
    }
    return TManagerVerdict::Honoured;
}
