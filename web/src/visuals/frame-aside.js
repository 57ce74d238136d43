// A visualizer frame drawn aside. The GL driver draws what the page's calls
// asked for on threads of its own, and only a read of the picture (its copy
// to the visuals window's canvas) waits on the page's thread until it is
// drawn: on software drawing a preset's frame has taken seconds there, the
// page answering nothing meanwhile. So the frame's calls are handed to the
// driver with a fence behind them, and the picture is copied only once the
// fence has passed, asked in a later task (WebGL answers a fence's state
// anew only between tasks).

// Answers null for a context without fences.
export function make_frame_aside(gl) {
  if (typeof gl?.fenceSync !== 'function') return null;
  let fence = null;
  return {
    // The frame's calls are made: the driver draws them from now on.
    hand_over() {
      gl.flush();
      fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    },
    // Whether the frame handed over is drawn; a lost context draws nothing
    // more and counts as done.
    drawn() {
      if (!fence) return true;
      if (!gl.isContextLost() && gl.getSyncParameter(fence, gl.SYNC_STATUS) !== gl.SIGNALED) return false;
      gl.deleteSync(fence);
      fence = null;
      return true;
    },
  };
}
