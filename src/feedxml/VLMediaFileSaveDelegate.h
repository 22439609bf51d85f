#pragma once

class VLError;
class VLMediaFile;

// Hears how a media file's background save goes. Every call comes on the main thread; a save ends with
// exactly one of the error, cancel and finish calls.
class VLMediaFileSaveDelegate
{
public:
    virtual ~VLMediaFileSaveDelegate() = default;

    // The save is prepared and about to start.
    virtual void mediaFileWillStartSave(VLMediaFile &mediaFile) = 0;
    // Every half second while the save runs: the whole fraction done so far, from 0 to 1.
    virtual void mediaFileDidUpdateProgress(VLMediaFile &mediaFile, double progress) = 0;
    // The save failed; the file on disk is as it was, unless the error says where the new file was kept.
    virtual void mediaFileDidEncounterError(VLMediaFile &mediaFile, const VLError &error) = 0;
    virtual void mediaFileDidCancelSave(VLMediaFile &mediaFile) = 0;
    // The file on disk holds the new tags; the media file clears its change flags right after this call.
    virtual void mediaFileDidFinishSave(VLMediaFile &mediaFile) = 0;
};
