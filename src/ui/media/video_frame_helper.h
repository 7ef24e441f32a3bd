#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

// A video's first frame, grabbed by velmora-video-frame, a short-lived process
// installed beside the program: the media engine it needs (well over 100 MB)
// comes and goes with that process and never stays in the program's memory.
class VideoFrameHelper {
public:
    // The helper program; empty when there is none (VELMORA_VIDEO_FRAME_HELPER
    // names another, or "none" for none).
    static QString programPath();

    // Starts the helper for path; done(frame, error) runs later on the calling
    // thread with the frame fitted into a square of maxEdge pixels, or a null
    // frame and the reason. Nothing runs once owner is gone (the process is
    // ended with it).
    using Done = std::function<void(QImage frame, QString error)>;
    static void grab(const QString& path, int maxEdge, QObject* owner, Done done);

    // The helper's own work: writes the frame of path as a PNG to stdout.
    // Returns the process's exit code.
    static int runHelper(int argc, char** argv);
};

}  // namespace velmora
