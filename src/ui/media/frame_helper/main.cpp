#include "ui/media/video_frame_helper.h"

// velmora-video-frame VIDEO MAX_EDGE: the first frame of VIDEO as a PNG on stdout.
int main(int argc, char** argv) {
    return velmora::VideoFrameHelper::runHelper(argc, argv);
}
