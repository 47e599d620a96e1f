/*
 * Opens the same shop's editor again and again, timing each visit from the lift of the finger to
 * the first paint with the form and to the first one with the scenes at rest. Every visit finds
 * the row, hangs up a paint probe, taps, waits, takes weak handles to the editor's objects and
 * plays the way back to the list. Objects and memory are sampled after the first and the last
 * visit, so that growth shows as a difference between the two. A failed step ends the run with 1
 * and no line of numbers.
 */
#include "measures.h"
#include "memory.h"
#include "steps.h"
#include "tree.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace bench {

namespace {

using Handles = std::vector<std::weak_ptr<const engine::DisplayObject>>;

// What is alive back on the list after a visit.
struct AfterVisit {
    std::size_t objects = 0;        // in the display tree (stage and overlay)
    std::size_t editorObjects = 0;  // of every visit's editor, still alive
    long residentKb = 0;
    std::size_t heapBytes = 0;
};

AfterVisit afterVisit(Rig& rig, const Handles& editorObjects) {
    engine::Engine& engine = rig.engine();
    // Stage and overlay each count themselves too, so the sum is at least 2.
    return {countObjects(engine.stage()) + countObjects(engine.overlay()), stillAlive(editorObjects), residentKb(),
            heapInUseBytes()};
}

// The value at or just above the given share of the sorted samples.
double quantile(std::vector<double> samples, double share) {
    std::sort(samples.begin(), samples.end());
    // Rounds to the nearest rank and needs at least one sample. With 10 samples, share 0.9 gives
    // 8.1 + 0.5, cut to index 8, the ninth smallest; share 1 gives index 9, the largest.
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[rank];
}

}  // namespace

int measureVisits(Rig& rig, const std::string& shop, int visits) {
    if (!rig.play(signInToMyShops(shop))) return 1;
    resetPeak();
    std::vector<double> toForm, toSettled;
    Handles editorObjects;
    AfterVisit first, last;
    for (int visit = 1; visit <= visits; ++visit) {
        // Looked up anew on each visit, since the list has been dragged to its end again and the
        // row may stand elsewhere.
        const auto row = shownTextCentre(rig.engine(), shop);
        if (!row) {
            std::fprintf(stderr, "visit %d: the row of %s is not shown\n", visit, shop.c_str());
            return 1;
        }
        std::optional<double> formPainted, settledPainted;
        // Hung up before the tap, so that no paint after the lift is missed.
        rig.onPaint([&] {
            if (!editorFormBuilt(rig.engine())) return;
            if (!formPainted) formPainted = rig.now();
            if (!settledPainted && !rig.engine().scenes().busy()) settledPainted = rig.now();
        });
        const double released = rig.tapTimingRelease(*row);
        const bool shown = rig.waitUntil([&] { return settledPainted.has_value(); });
        // The probe refers to this visit's locals, so it comes off before either way out of the
        // loop body.
        rig.onPaint(nullptr);
        if (!shown) {
            std::fprintf(stderr, "visit %d: the editor showed no form within 10 s\n", visit);
            return 1;
        }
        // Set whenever the settled time is: the probe fills in the form's time first, at the
        // latest in the same paint.
        toForm.push_back(*formPainted - released);
        toSettled.push_back(*settledPainted - released);
        // Taken while the editor is still open. The handles of all visits pile up, so an object
        // that survives and is met again in a later visit counts once per visit.
        const Handles seen = census(*editorView(rig.engine()));
        editorObjects.insert(editorObjects.end(), seen.begin(), seen.end());
        if (!rig.play(backToMyShops(shop))) return 1;
        // With a single visit both samples are taken, one right after the other.
        if (visit == 1) first = afterVisit(rig, editorObjects);
        if (visit == visits) last = afterVisit(rig, editorObjects);
    }
    std::printf(
        "visits=%d release_to_form_median_ms=%.1f release_to_form_p90_ms=%.1f release_to_form_max_ms=%.1f "
        "release_to_settled_median_ms=%.1f peak_rss_kb=%ld objects_first=%zu objects_last=%zu "
        "editor_alive_first=%zu editor_alive_last=%zu rss_first_kb=%ld rss_last_kb=%ld heap_first_kb=%zu "
        "heap_last_kb=%zu\n",
        visits, quantile(toForm, 0.5), quantile(toForm, 0.9), quantile(toForm, 1), quantile(toSettled, 0.5),
        peakResidentKb(), first.objects, last.objects, first.editorObjects, last.editorObjects, first.residentKb,
        last.residentKb, first.heapBytes / 1024, last.heapBytes / 1024);
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
