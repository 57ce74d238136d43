// Shared by the probes that look for a picture: the number of bright pixels
// of a canvas, read through a 2D copy (the presets' canvas shows pictures a
// worker draws, and has no 2D context of its own to read).
const probeLitPixels = (canvas) => {
  const copy = Object.assign(document.createElement('canvas'), { width: canvas.width, height: canvas.height });
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  let n = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 60) n++;
  return n;
};
