"""A small helper for writing ONNX graphs node by node from numpy weights.

The networks are rebuilt from their published weights rather than exported through their training
framework: that framework is a multi-gigabyte install, and writing the graph directly lets us keep
to the operators that OpenCV 4.6's importer handles (no dynamic shapes, constants folded here).
"""
import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 11


def batch_norm(weights, prefix):
    """The inference-time batch normalisation parameters a checkpoint stores under prefix."""
    return {k: weights[prefix + "." + k] for k in ("weight", "bias", "running_mean", "running_var")}


class GraphBuilder:
    def __init__(self, name):
        self.name = name
        self.nodes = []
        self.initializers = []
        self.inputs = []
        self.outputs = []
        self._count = 0
        self._shared = {}

    def fresh(self, hint="t"):
        self._count += 1
        return "%s_%d" % (hint, self._count)

    def input(self, name, shape):
        self.inputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, list(shape)))
        return name

    def output(self, name):
        """Marks a tensor as a graph output; its shape is inferred when the model is made."""
        self.outputs.append(name)

    def const(self, array, hint="c"):
        name = self.fresh(hint)
        array = np.asarray(array)
        if array.dtype == np.float64:
            array = array.astype(np.float32)
        self.initializers.append(numpy_helper.from_array(array, name))
        return name

    def shared_const(self, key, make, hint="c"):
        """One constant for every use of the same value (make() builds it on first use)."""
        if key not in self._shared:
            self._shared[key] = self.const(make(), hint)
        return self._shared[key]

    def op(self, op_type, inputs, out=None, **attrs):
        out = out or self.fresh(op_type.lower())
        self.nodes.append(helper.make_node(op_type, list(inputs), [out], **attrs))
        return out

    # Layers built from several nodes.

    def conv(self, x, weight, bias=None, stride=1, pad=0, out=None):
        inputs = [x, self.const(weight, "w")]
        if bias is not None:
            inputs.append(self.const(bias, "b"))
        k = weight.shape[2:]
        return self.op("Conv", inputs, out, kernel_shape=list(k), strides=[stride, stride],
                       pads=[pad, pad, pad, pad])

    def normalised_rgb(self, x, mean, std):
        """Runtime input (B, G, R in 0..255) to a model's own normalised R, G, B, as one 1x1
        convolution: the channel swap and the per-channel affine map in a single step."""
        w = np.zeros((3, 3, 1, 1), np.float32)
        b = np.zeros(3, np.float32)
        for rgb in range(3):
            w[rgb, 2 - rgb, 0, 0] = 1.0 / (255.0 * std[rgb])
            b[rgb] = -mean[rgb] / std[rgb]
        return self.conv(x, w, b)

    def conv_bn(self, x, weight, bn, stride=1, pad=0, eps=1e-5):
        """A convolution without bias followed by inference-time batch normalisation, folded."""
        scale = bn["weight"] / np.sqrt(bn["running_var"] + eps)
        w = weight * scale[:, None, None, None]
        b = bn["bias"] - bn["running_mean"] * scale
        return self.conv(x, w.astype(np.float32), b.astype(np.float32), stride, pad)

    def linear(self, x, weight, bias=None):
        """x @ weight.T + bias, weight in the (out, in) order of the published checkpoints."""
        y = self.op("MatMul", [x, self.const(np.ascontiguousarray(weight.T), "w")])
        if bias is not None:
            y = self.op("Add", [y, self.const(bias, "b")])
        return y

    # Row-wise layers kept to what OpenCV 4.6 imports: no broadcasting between tensors of
    # different shapes, constants of the full shape instead.

    def full(self, rows, vector, hint="c"):
        """A constant holding vector in each of rows rows."""
        vector = np.asarray(vector, np.float32)
        return self.const(np.ascontiguousarray(np.broadcast_to(vector, (rows, len(vector)))), hint)

    def dense(self, x, rows, weight, bias):
        """x (rows x in) @ weight.T + bias, weight in the (out, in) order of the checkpoints."""
        y = self.op("MatMul", [x, self.const(np.ascontiguousarray(weight.T), "w")])
        return self.op("Add", [y, self.full(rows, bias, "b")])

    def layer_norm(self, x, rows, width, weight=None, bias=None, eps=1e-5, centred=False):
        """Layer normalisation of the rows of x; without weight and bias, the plain normalisation
        (for a caller that folds the affine step into the layer that follows). centred: the rows
        of x are known to have mean 0 (the layers that wrote them were centred), which spares the
        two width x width products: the variance is then a row mean, spread back over the row."""
        if centred:
            var = self.op("ReduceMean", [self.op("Mul", [x, x])], axes=[1], keepdims=1)
            eps = self.shared_const(("eps", rows, 1, eps), lambda: np.full((rows, 1), eps, np.float32), "eps")
            ones = self.shared_const(("ones", width), lambda: np.ones((1, width), np.float32), "ones")
            std = self.op("MatMul", [self.op("Sqrt", [self.op("Add", [var, eps])]), ones])
        else:
            centre = self.shared_const(("centre", width), lambda: np.eye(width, dtype=np.float32) - np.full(
                (width, width), 1.0 / width, np.float32), "centre")
            x = self.op("MatMul", [x, centre])
            # The mean by a full matrix also spreads the variance over the row, as Div needs here.
            mean = self.shared_const(("mean", width), lambda: np.full((width, width), 1.0 / width, np.float32),
                                     "mean")
            var = self.op("MatMul", [self.op("Mul", [x, x]), mean])
            eps = self.shared_const(("eps", rows, width, eps), lambda: np.full((rows, width), eps, np.float32), "eps")
            std = self.op("Sqrt", [self.op("Add", [var, eps])])
        y = self.op("Div", [x, std])
        if weight is None:
            return y
        # OpenCV 4.6 mis-shapes a product with a constant tensor; a diagonal MatMul scales instead.
        y = self.op("MatMul", [y, self.const(np.diag(weight).astype(np.float32), "gamma")])
        return self.op("Add", [y, self.full(rows, bias, "beta")])

    def attention(self, q, k, v, n, m, heads, width):
        """The heads' attention of n queries over m keys and values (projected, the queries
        already scaled), merged back into n x width."""
        hd = width // heads
        q = self.transpose(self.reshape(q, [n, heads, hd]), [1, 0, 2])
        k = self.transpose(self.reshape(k, [m, heads, hd]), [1, 2, 0])
        v = self.transpose(self.reshape(v, [m, heads, hd]), [1, 0, 2])
        attn = self.op("Softmax", [self.op("MatMul", [q, k])], axis=2)
        return self.reshape(self.transpose(self.op("MatMul", [attn, v]), [1, 0, 2]), [n, width])

    def l2_normalised_row(self, x, width):
        """A 1 x width row divided by its length."""
        norm = self.op("Sqrt", [self.op("ReduceSum", [self.op("Mul", [x, x])], axes=[1], keepdims=1)])
        # OpenCV 4.6 cannot divide a 1 x D row by a 1 x 1 one; spread the norm over the row first.
        norm = self.op("MatMul", [norm, self.const(np.ones((1, width), np.float32), "ones")])
        return self.op("Div", [x, norm])

    def reshape(self, x, shape):
        return self.op("Reshape", [x, self.const(np.array(shape, np.int64), "shape")])

    def transpose(self, x, perm):
        return self.op("Transpose", [x], perm=list(perm))

    def model(self):
        graph = helper.make_graph(self.nodes, self.name, self.inputs, [], self.initializers)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                                  producer_name="prepare_models.py")
        model.ir_version = 7
        inferred = onnx.shape_inference.infer_shapes(model).graph.value_info
        shapes = {v.name: v for v in inferred}
        for name in self.outputs:
            if name not in shapes:
                raise ValueError("no shape could be inferred for output " + name)
            model.graph.output.append(shapes[name])
        onnx.checker.check_model(model)
        return model
