// The host window's side of text-frame sizing: the converter sends the
// window the content of each text frame (a nested host image in a movable
// block) and asks for the extent it needs. zrhost answers with a plain
// measure, an estimate a real host replaces with its own layout.
#ifndef ZR_HOST_FRAME_MEASURE_H_
#define ZR_HOST_FRAME_MEASURE_H_

#include <cstddef>
#include <cstdint>

#include "user.h"

// The extent in twips that the nested host image `image` (`size` bytes)
// needs: width 0 (the frame keeps its width; the message does not carry
// it, so lines are not wrapped), height the sum over its paragraphs of
// their space before and after and their lines (one, and one more per line
// break) at the paragraph's line spacing of its tallest font. False when
// the bytes are not a well-formed image.
bool MeasureFrameContent(const uint8_t* image, size_t size, int64_t* width, int64_t* height);

// The window procedure's part that is the same on every system: answers
// the converter's frame-extent message (filter_params::kFrameExtentMessage)
// by filling the RECT at `lparam` from the content block `wparam`, and
// returns 1; 0 when the content cannot be measured. `*handled` := whether
// the message was this one.
LRESULT AnswerHostWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);

#endif  // ZR_HOST_FRAME_MEASURE_H_
