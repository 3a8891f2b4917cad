// DirectShowTextureException: what building or driving a Video throws, by
// value, naming the step that failed.
//
// The codes keep the numbering the engine has always used for its video
// graph, although the graph is now an FFmpeg demuxer and decoders:
//   0  reading the device capabilities
//   1  allocating the demuxer and its packet and frame
//   2, 3  (kept for the numbering: the renderer is a plain object now, and
//      there is no graph to add it to)
//   4  opening the file as a media file, for any reason but a missing file
//   5  reading the file's streams
//   7  connecting the video stream: no decodable video stream, a decoder
//      that does not open, or a texture that cannot be made for it
//   8  starting playback (the decoding thread)
//   9  stopping (rewinding to the start)
//   10 pausing
//   11 opening the file: the demuxer found no such file
// It carries no text: whoever catches it (the material-file reader, the
// script guard) says what it was doing. Like the renderer it belonged to, it
// stands outside the engine's namespace.
#pragma once

namespace directshow_hack
{

enum class DirectShowTextureException : int
{
    DeviceCaps = 0,
    CreateGraph = 1,
    CreateRenderer = 2,
    AddRenderer = 3,
    AddSource = 4,
    EnumeratePins = 5,
    RenderPin = 7,
    Run = 8,
    Stop = 9,
    Pause = 10,
    SourceNotFound = 11,
};

} // namespace directshow_hack
