/*
 * Builds the audio cell's menus as lists of actions and performs nothing itself; the controller is
 * called only when an entry's handler runs. Handlers hold a pointer to the controller and their
 * own copies of IDs and text, so the cell state may be replaced while a menu is open, but the
 * controller must outlive it. Takes are listed in the state's order and numbered from 1, as on the
 * take button.
 */
#include "ui/AudioMenus.h"

#include <QClipboard>
#include <QGuiApplication>

#include "controller/Booth.h"
#include "localization/Strings.h"
#include "ui/QtText.h"

namespace qb::ui {

namespace {
// Wraps title, symbol and handler into one action. Entries are enabled and not destructive unless
// the caller says otherwise.
ContextMenuAction entry(std::string_view title, const char* symbol, std::function<void()> handler, bool enabled = true,
    bool destructive = false)
{
    ContextMenuAction action;
    action.title = qs(title);
    action.systemImage = QString::fromLatin1(symbol);
    action.handler = std::move(handler);
    action.enabled = enabled;
    action.destructive = destructive;
    return action;
}
} // namespace

std::vector<ContextMenuAction> audioCellMenu(Booth& booth, const AudioCellState& state, AudioHit hit, const Strings& s)
{
    // A pointer over no line arrives as segment -1. The upper bound also protects the indexing
    // below from a hit that does not fit this state.
    if (state.issue || hit.segment < 0 || hit.segment >= static_cast<int>(state.segments.size())) {
        return {};
    }
    const SegmentState& line = state.segments[static_cast<std::size_t>(hit.segment)];
    Booth* b = &booth;
    // Without a shown take, a hit on the take button falls through to the line's menu.
    if (hit.part == AudioPart::takeButton && line.shown) {
        const Uuid take = line.shown->take.id;
        return {entry(s.markBest.view(), "checkmark.circle", [b, take] { b->select(take); }),
            ContextMenuAction::divider(),
            entry(
                s.deleteEntry.view(), "trash", [b, take] { b->deleteTake(take); }, true, true)};
    }
    std::vector<ContextMenuAction> entries;
    if (line.showLabel) {
        // The text is captured by value as a finished string, so the handler does not depend on
        // the state.
        entries.push_back(entry(s.copyText.view(), "doc.on.doc",
            [text = QString::fromStdString(line.segment.text)] { QGuiApplication::clipboard()->setText(text); }));
        entries.push_back(ContextMenuAction::divider());
    }
    // The number of takes sets the form: none offers recording, one lists its actions directly,
    // and two or more get a submenu each. In all three the lock disables recording and deleting,
    // while playing and marking as best stay available.
    if (line.takes.empty()) {
        entries.push_back(entry(
            s.recordThisLine.view(), "mic",
            [b, block = state.blockID, segment = line.segment.id] { b->record(block, segment); }, !state.locked));
    } else if (line.takes.size() == 1) {
        const Uuid take = line.takes.front().id;
        entries.push_back(entry(s.playRecording.view(), "play.fill", [b, take] { b->togglePlayback(take); }));
        entries.push_back(entry(s.markBestRecording.view(), "checkmark.circle", [b, take] { b->select(take); }));
        entries.push_back(ContextMenuAction::divider());
        entries.push_back(entry(
            s.deleteRecording.view(), "trash", [b, take] { b->deleteTake(take); }, !state.locked, true));
    } else {
        for (std::size_t i = 0; i < line.takes.size(); ++i) {
            const Uuid take = line.takes[i].id;
            ContextMenuAction sub;
            // Index 0 becomes take 1, the same numbering the take button shows.
            sub.title = QString::fromStdString(s.takeN(static_cast<long long>(i + 1)));
            sub.children = {entry(s.play.view(), "play.fill", [b, take] { b->togglePlayback(take); }),
                entry(s.markBest.view(), "checkmark.circle", [b, take] { b->select(take); }),
                ContextMenuAction::divider(),
                entry(
                    s.deleteEntry.view(), "trash", [b, take] { b->deleteTake(take); }, !state.locked, true)};
            entries.push_back(std::move(sub));
        }
    }
    return entries;
}

std::vector<ContextMenuAction> takesMenu(Booth& booth, const SegmentState& line, const Strings& s)
{
    std::vector<ContextMenuAction> entries;
    Booth* b = &booth;
    // Each take gives a play and a choose entry, with dividers only between takes: 3 takes make 6
    // entries and 2 dividers.
    for (std::size_t i = 0; i < line.takes.size(); ++i) {
        const Uuid take = line.takes[i].id;
        const auto n = static_cast<long long>(i + 1);
        // The filled check mark points out the selected take, but the entry still toggles playback
        // like the others.
        entries.push_back(entry(s.playTakeN(n), line.takes[i].selected ? "checkmark.circle.fill" : "play.fill",
            [b, take] { b->togglePlayback(take); }));
        entries.push_back(entry(s.chooseTakeN(n), "checkmark", [b, take] { b->select(take); }));
        if (i + 1 < line.takes.size()) {
            entries.push_back(ContextMenuAction::divider());
        }
    }
    return entries;
}

} // namespace qb::ui
