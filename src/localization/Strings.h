#pragma once

#include <string>
#include <string_view>

#include "localization/TextBuilder.h"

namespace qb {

// A fixed text of a table. It has no default value, so a table that leaves a field out does not compile.
class Text final {
public:
    constexpr Text(const char* text)
        : text_(text)
    {
    }

    constexpr std::string_view view() const { return text_; }
    std::string str() const { return std::string(text_); }
    constexpr operator std::string_view() const { return text_; }

    friend constexpr bool operator==(Text a, Text b) { return a.text_ == b.text_; }

private:
    std::string_view text_;
};

// Every user-visible text that changes with the interface language. One constant table per language;
// each table gives every field in this order (designated initialisers make a reordered or missing
// field a compile error). Builders take integers and texts and substitute them in a single pass.
struct Strings final {
    Text cancel;
    Text cancelRecording;
    Text save;
    Text retrySave;
    Text deleteEntry; // "delete" is a keyword
    Text deleteRecording;
    Text searchPlaceholder;
    Text showProject;
    Text editingToggle;
    Text openProject;
    Text importScript;
    TextBuilder<long long, long long> voicedProgress;
    Text formatSpec;
    Text recordNextLine;
    Text colStatus;
    Text colAudioFiles;
    Text statusRecording;
    Text statusApproved;
    Text statusInProgress;
    Text statusHasTakes;
    Text statusNotRecorded;
    Text statusMarkerError;
    Text recordingNow;
    Text hasTake;
    Text onTimeline;
    Text checkInPremiere;
    Text recordThisLine;
    TextBuilder<long long> takeN;
    Text markBest;
    Text markBestRecording;
    TextBuilder<long long> playTakeN;
    TextBuilder<long long> chooseTakeN;
    Text newTake;
    Text playRecording;
    Text play;
    Text copyText;
    Text splitIntoSentences;
    Text audioFilesA11y;
    TextBuilder<std::string_view> recordingA11y;
    Text stopDeleteHelp;
    Text interfaceLanguage;
    Text cellText;
    Text showFullText;
    TextBuilder<long long> maxLines;
    Text cellTextHint;
    Text readyToRecord;
    Text projectOpened;
    TextBuilder<long long> missingAudio;
    Text myScript;
    TextBuilder<long long> scriptNBlocks;
    Text finishRecordingFirst;
    Text openPanelHint;
    Text importPanelHint;
    Text projectCreated;
    Text allowMicrophone;
    Text recordingInProgress;
    Text takeSaved;
    Text recordingCancelled;
    Text bestTakeSelected;
    Text takeMovedToTrash;
    Text waitForOperation;
    Text couldNotSaveTake;
    Text checkFolderAccess;
    TextBuilder<std::string_view> error;
    TextBuilder<std::string_view> fixMarkupFirst;
    TextBuilder<std::string_view, long long> blockSplit;
    TextBuilder<std::string_view, long long> splitAlertTitle;
    Text splitAlertBody;
    Text splitAlertConfirm;
    Text noSampleScript;
    Text audioNotCreated;
    Text errBadAudioName;
    Text errSymlinks;
    Text errOutsideProject;
    Text errFinishPreviousSave;
    Text errDuplicateTakes;
    Text errNoFolderAccess;
    Text errProjectAlreadyOpen;
    Text errScriptEmpty;
    Text errBlockIDs;
    TextBuilder<std::string_view> errBlockNoText;
    TextBuilder<std::string_view, std::string_view> blockError;
    TextBuilder<std::string_view> errDuplicateLineID;
    Text markerPreamble;
    Text markerInvalid;
    Text markerUnique;
    Text markerMismatch;
    TextBuilder<std::string_view> splitOneSentence;
    TextBuilder<std::string_view, long long, long long> splitMismatch;
    Text xlsxTemplate;
    Text xlsxTooBig;
    Text errAlreadyRecording;
    Text errMicNoStart;
    Text errFinishRecording;
    Text errPlayback;
    Text errStoppedByDevice;
    Text errInterrupted;
    Text errAudioEncode;

    static const Strings en;
    static const Strings es;
    static const Strings fr;
    static const Strings ru;
};

} // namespace qb
